"""Checks of the playbook that `setup export --ansible` writes.

    playbook_test.py PLAYBOOK CHECK

CHECK is one of:
  yaml    it parses as YAML: one play for all hosts, root only where a task
          changes the system, no task of a kind that needs a person there;
  lists   the play's own list-reading expressions, evaluated by Ansible's
          templating over fixture lists, give exactly the names the lines hold;
  syntax  ansible-playbook --syntax-check accepts it;
  lint    ansible-lint's default rules pass.

A tool or module that is missing skips the check (status 77), except in CI
(CI=true), which installs them all: there it fails.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def missing(what):
    if os.environ.get("CI") == "true":
        sys.exit(f"{what} is missing, and CI installs it")
    print(f"skipped: {what} is not installed here")
    sys.exit(SKIP)


def fail(message):
    sys.exit(f"FAIL: {message}")


def load(playbook):
    try:
        import yaml
    except ImportError:
        missing("python3's yaml module (python3-yaml)")
    with open(playbook, encoding="utf-8") as text:
        return yaml.safe_load(text)


# Modules that change the system, so run with become; every other task must not.
ROOT_MODULES = {
    "ansible.builtin.apt",
    "ansible.builtin.package",
    "community.general.rpm_ostree_pkg",
    "community.general.flatpak_remote",
    "community.general.flatpak",
}
# What needs a person at the machine, or runs text no list rule governs.
LEFT_OUT = {
    "ansible.builtin.command",
    "ansible.builtin.shell",
    "ansible.builtin.script",
    "ansible.builtin.raw",
    "ansible.builtin.get_url",
    "ansible.builtin.reboot",
}
KEYWORDS = {"name", "become", "when", "register", "notify", "vars", "tags", "check_mode"}


def check_yaml(playbook):
    plays = load(playbook)
    if not isinstance(plays, list) or len(plays) != 1:
        fail(f"expected one play, got {plays!r:.200}")
    play = plays[0]
    if play.get("hosts") != "all":
        fail(f"the play is for {play.get('hosts')!r}, not all hosts")
    if play.get("become"):
        fail("become is set for the whole play")
    modules = set()
    for task in play.get("tasks", []) + play.get("handlers", []):
        module = [key for key in task if key not in KEYWORDS]
        if len(module) != 1 or not task.get("name"):
            fail(f"a task without a name or with other than one module: {task!r:.200}")
        module = module[0]
        modules.add(module)
        if module in LEFT_OUT:
            fail(f"task {task['name']!r} uses {module}")
        if bool(task.get("become")) != (module in ROOT_MODULES):
            fail(f"task {task['name']!r} ({module}) has become: {task.get('become')!r}")
    if not ROOT_MODULES <= modules:
        fail(f"no task for {sorted(ROOT_MODULES - modules)}")


# Each folder: the lists in it, and the names the play must read out of them.
# The lines are written as `setup` reads them: any line break ends a line,
# blanks split words, blank and "#" lines are skipped; of the Flatpak mapping
# only its keys count.
FOLDERS = [
    {
        "programs.txt": (
            "\ufeffvim\n"
            "# a comment\n"
            "  # an indented comment\n"
            "\n"
            " \t \n"
            "g++ libstdc++6\tpython3.11\r\n"
            "last\x0bnext\x0cform\x1crecord\x85nel\u2028line\u2029para\r"
            "user@host no\u00a0break\n"
            "{{ 7 * 6 }} {% raw %}\n"
            "not#comment\n"
        ),
        "aur.txt": "yay-bin\n#paru\nvisual-studio-code-bin   \n",
        "flatpaks.txt": (
            "# Flathub application ID: name shown in the list.\n"
            "{\n"
            "    'org.gimp.GIMP': 'GNU Image # Manipulation',\n"
            "    # 'org.old.App': 'Gone',\n"
            "    \"com.example.Odd\": 'It\\'s \\\\ odd', 'org.a.B': \"x: 'org.not.Key': y\",\n"
            "    'io.github.Last':\n"
            "        'Last',\n"
            "}\n"
        ),
        "expected": {
            "setup_programs": [
                "vim", "g++", "libstdc++6", "python3.11", "last", "next", "form",
                "record", "nel", "line", "para", "user@host", "no\u00a0break", "{{", "7", "*", "6",
                "}}", "{%", "raw", "%}", "not#comment",
            ],
            "setup_aur": ["yay-bin", "visual-studio-code-bin"],
            "setup_flatpaks": ["org.gimp.GIMP", "com.example.Odd", "org.a.B", "io.github.Last"],
            "setup_option_words": [],
        },
    },
    {
        # Only aur.txt is there, with a word a package tool would take for an option.
        "aur.txt": "yay\n-Syu\n",
        "expected": {
            "setup_programs": [],
            "setup_aur": ["yay", "-Syu"],
            "setup_flatpaks": [],
            "setup_option_words": ["-Syu"],
        },
    },
]


def evaluate(play_vars, folder, names, home):
    """The play's variables `names` as Ansible templates them, with the play in `folder`."""
    extra = os.path.join(home, "vars.json")
    with open(extra, "w", encoding="utf-8") as out:
        json.dump(play_vars, out)
    expression = "{{ {" + ", ".join(f"'{n}': {n}" for n in names) + "} }}"
    environment = dict(os.environ, HOME=home, ANSIBLE_LOCAL_TEMP=os.path.join(home, "tmp"),
                       ANSIBLE_STDOUT_CALLBACK="json", ANSIBLE_LOAD_CALLBACK_PLUGINS="1",
                       ANSIBLE_LOCALHOST_WARNING="false", ANSIBLE_NOCOLOR="1")
    run = subprocess.run(
        ["ansible", "localhost", "--inventory", "localhost,", "--connection", "local", "--playbook-dir", folder,
         "--extra-vars", "@" + extra, "--module-name", "ansible.builtin.debug",
         "--args", "msg=" + expression],
        capture_output=True, text=True, env=environment, cwd=home, check=False)
    if run.returncode != 0:
        fail(f"ansible ended with {run.returncode}:\n{run.stdout}\n{run.stderr}")
    # A missing list is no fault: nothing may warn about it.
    if "WARNING" in run.stderr:
        fail(f"ansible warned:\n{run.stderr}")
    result = json.loads(run.stdout)
    return result["plays"][0]["tasks"][0]["hosts"]["localhost"]["msg"]


def check_lists(playbook):
    if shutil.which("ansible") is None:
        missing("ansible")
    play_vars = load(playbook)[0]["vars"]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        for number, folder in enumerate(FOLDERS):
            lists = os.path.join(home, f"lists{number}")
            os.mkdir(lists)
            for name, text in folder.items():
                if name != "expected":
                    with open(os.path.join(lists, name), "w", encoding="utf-8", newline="") as out:
                        out.write(text)
            got = evaluate(play_vars, lists, list(folder["expected"]), home)
            for name, expected in folder["expected"].items():
                if got.get(name) != expected:
                    failures.append(f"folder {number}, {name}:\n  expected {expected}\n"
                                    f"  got      {got.get(name)}")
    if failures:
        fail("\n".join(failures))


def check_syntax(playbook):
    if shutil.which("ansible-playbook") is None:
        missing("ansible-playbook")
    with tempfile.TemporaryDirectory() as home:
        run = subprocess.run(
            ["ansible-playbook", "--syntax-check", "--inventory", "localhost,", playbook],
            capture_output=True, text=True, env=dict(os.environ, HOME=home), check=False)
    if run.returncode != 0:
        fail(f"--syntax-check ended with {run.returncode}:\n{run.stdout}\n{run.stderr}")


def check_lint(playbook):
    if shutil.which("ansible-lint") is None:
        missing("ansible-lint")
    with tempfile.TemporaryDirectory() as home:
        # ansible-lint looks at the whole folder the file is in: a copy alone.
        copy = os.path.join(home, "playbook.yml")
        shutil.copyfile(playbook, copy)
        run = subprocess.run(
            ["ansible-lint", "--offline", "--nocolor", "playbook.yml"],
            capture_output=True, text=True, cwd=home, env=dict(os.environ, HOME=home),
            check=False)
    if run.returncode != 0:
        fail(f"ansible-lint ended with {run.returncode}:\n{run.stdout}\n{run.stderr}")


CHECKS = {"yaml": check_yaml, "lists": check_lists, "syntax": check_syntax, "lint": check_lint}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CHECKS:
        sys.exit(__doc__)
    CHECKS[sys.argv[2]](sys.argv[1])
