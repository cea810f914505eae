#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/text_error.h"

// What `rpm-ostree status --json` says was layered on the booted deployment.
// Pure: the text rpm-ostree printed in, names out.
namespace text {

// The booted deployment's "requested-packages" and
// "requested-local-packages", sorted, each once; a requested package the
// image already holds ("inactive") is kept. None where no deployment is
// booted. An error at the first byte that is not JSON or not of the shape
// rpm-ostree prints (an object whose "deployments" is an array of objects).
Result<std::optional<std::vector<std::string>>, TextError> booted_layered_packages(
    std::string_view json);

}  // namespace text
