/*
 * Hands out the fixed playbook texts as a span over a static array, which stays valid after the
 * return.
 */
#include "actions/export/playbook.h"

#include "actions/export/ansible_files.h"

namespace actions {

std::span<const FixedFile> ansible_files() {
    static constexpr FixedFile files[] = {
        {"playbook.yml", ansible_playbook_text},
        {"inventory.example", ansible_inventory_text},
    };
    return files;
}

}  // namespace actions
