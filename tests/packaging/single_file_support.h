#pragma once

// What the tests of setup.run share: a TMPDIR of their own, and packages of
// fixture data around the built tool or a shell script.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files.h"
#include "packaging_support.h"
#include "process.h"

namespace single_file {

using Lines = std::vector<std::string>;
using harness::TempFolder;

// A TMPDIR of the test's own, so that what the package leaves behind shows.
class PrivateTmp {
  public:
    PrivateTmp() : path_(folder_.path() + "/tmp") { std::filesystem::create_directory(path_); }
    std::map<std::string, std::string> environment() const { return {{"TMPDIR", path_}}; }
    const std::string& path() const { return path_; }
    Lines leftovers() const { return harness::entries_under(path_); }

  private:
    TempFolder folder_;
    std::string path_;
};

// A package of the built tool with catalogues of the test's own.
inline std::string pack_with_data(const TempFolder& folder,
                                  const std::map<std::string, std::string>& files,
                                  const std::string& program = SETUP_BINARY) {
    for (const auto& [path, content] : files) {
        harness::write_file(folder.path() + "/data/" + path, content);
    }
    std::filesystem::create_directories(folder.path() + "/data");
    std::string output = folder.path() + "/fixture.run";
    packaging::pack(output, program, folder.path() + "/data");
    return output;
}

// A package whose program is this shell script, with an empty data/.
inline std::string pack_script(const TempFolder& folder, const std::string& script) {
    harness::write_file(folder.path() + "/program", "#!/bin/sh\n" + script, true);
    return pack_with_data(folder, {}, folder.path() + "/program");
}

// A run of `package` with the system's own tools on PATH, for script programs.
inline harness::Invocation script_run(const std::string& package, const std::string& tmpdir,
                                      const Lines& extra_environment = {}) {
    Lines environment{"PATH=/usr/bin:/bin", "TMPDIR=" + tmpdir};
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    return {package, {package}, environment, "", ""};
}

inline harness::Invocation script_run(const std::string& package, const PrivateTmp& tmp,
                                      const Lines& extra_environment = {}) {
    return script_run(package, tmp.path(), extra_environment);
}

}  // namespace single_file
