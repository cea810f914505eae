#pragma once

#include <span>
#include <string_view>

// The files `export --ansible` writes beside the lists, for Ansible to apply
// them to many machines. Fixed texts, the same for every family: the playbook
// reads the lists and tells the families apart when it runs.
namespace actions {

struct FixedFile {
    std::string_view name;  // "playbook.yml"
    std::string_view text;
};

std::span<const FixedFile> ansible_files();

}  // namespace actions
