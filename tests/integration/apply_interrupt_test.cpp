// Ctrl-C during `setup apply` ends it once the running command has ended:
// nothing further starts, the summary says it was interrupted, status 130.
// The stubs send SIGINT to the tool's whole process group, as the terminal's
// Ctrl-C does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;

using actions_test::dpkg_query;
const std::string flatpak_list = "flatpak list --app --columns=application";

using harness::timeless;

// A Debian machine with flatpak that holds nothing and whose repositories
// know jq, pv and sl; the lists ask for those and for one app.
void machine_wanting_three(const harness::Sandbox& box) {
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo", "flatpak"});
    std::string policy;
    for (const char* name : {"jq", "pv", "sl"})
        policy += std::string("print ") + name + ":\nprint   Candidate: 1\n";
    box.on_call("apt-cache", policy);
    harness::write_file(box.work() + "/lists/programs.txt", "jq\npv\nsl\n");
    harness::write_file(box.work() + "/lists/flatpaks.txt", "{'org.a.B': 'B'}\n");
}

TEST(ApplyInterrupted, NothingFurtherStartsAndTheSummarySaysSo) {
    const Lines up_to_the_transaction{dpkg_query, "apt-cache policy jq pv sl",
                                      "sudo apt install -y jq pv sl"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> directives;  // tool[.call], text
        Lines calls;
        std::string summary;
    } cases[] = {
        {"the transaction",
         {{"sudo.1", "interrupt\n"}},
         up_to_the_transaction,
         "0 installed, 0 already there, 0 not known here, 0 failed"},
        // A command may end by the signal without the tool seeing it: it was
        // sent to the command alone.
        {"the transaction, ended by SIGINT alone",
         {{"sudo.1", "kill INT\n"}},
         up_to_the_transaction,
         "0 installed, 0 already there, 0 not known here, 0 failed"},
        {"a half of a failed transaction",
         {{"sudo.1", "exit 100\n"}, {"sudo.2", "interrupt\n"}},
         {dpkg_query, "apt-cache policy jq pv sl", "sudo apt install -y jq pv sl",
          "sudo apt install -y jq"},
         "0 installed, 0 already there, 0 not known here, 0 failed"},
        {"the question of what the repositories know",
         {{"apt-cache", "interrupt\n"}},
         {dpkg_query, "apt-cache policy jq pv sl"},
         "0 installed, 0 already there, 0 not known here, 0 failed, 3 not tried"},
        {"the question of what is installed",
         {{"dpkg-query", "interrupt\n"}},
         {dpkg_query},
         "0 installed, 0 already there, 0 not known here, 0 failed"},
        {"the next list's question",
         {{"flatpak.1", "interrupt\n"}},
         {dpkg_query, "apt-cache policy jq pv sl", "sudo apt install -y jq pv sl", flatpak_list},
         "3 installed, 0 already there, 0 not known here, 0 failed, 1 not tried"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        machine_wanting_three(box);
        box.on_calls(c.directives);

        auto result = box.run({"apply", "lists"});

        EXPECT_EQ(result.status, 130) << result.err;
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_NE(timeless(result.out).find("Summary: interrupted: " + c.summary + ", in T.\n"),
                  std::string::npos)
            << result.out;
    }
}

// A tool started with Ctrl-C ignored (in the background, say) hands it down
// ignored and is not stopped by the signal: the stub outlives it and fails.
TEST(ApplyInterrupted, AnInterruptHandedDownIgnoredStopsNothing) {
    harness::Sandbox box;
    machine_wanting_three(box);
    box.on_call("sudo", "interrupt\n", 1);
    auto result = box.run_as(
        "/bin/bash", {"-c", "trap '' INT; exec \"$0\" \"$@\"", box.binary(), "apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(),
              (Lines{dpkg_query, "apt-cache policy jq pv sl", "sudo apt install -y jq pv sl",
                     "sudo apt install -y jq", "sudo apt install -y pv sl", flatpak_list,
                     actions_test::flathub_remote_add,
                     "flatpak remote-ls flathub --app --columns=application"}));
}

}  // namespace
