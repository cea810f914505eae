"""Checks of the playbook that `setup export --ansible` writes.

    playbook_test.py PLAYBOOK CHECK

CHECK is one of:
  yaml    it parses as YAML: one play for all hosts, root only where a task
          changes the system, no task of a kind that needs a person there;
  lists   the play's own list-reading expressions, evaluated by Ansible's
          templating over fixture lists, give exactly the names the lines hold,
          and refuse the words that are no names by the machine's package tool;
  names   the play's name rules, as its templates apply them, pass and refuse
          the words of tests/fixtures/package_names.txt as that table says;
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
KEYWORDS = {"name", "become", "when", "register", "notify", "vars", "tags", "check_mode", "loop",
            "loop_control", "changed_when"}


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
    # The refusal comes before anything is installed.
    first = play["tasks"][0]
    if "ansible.builtin.fail" not in first or first.get("loop") != "{{ setup_refused }}":
        fail(f"the first task is not the refusal of setup_refused: {first!r:.200}")


# Each folder: the lists in it, the names the play must read out of them, and
# by the machine's package tool (ansible_pkg_mgr) what it must refuse. The
# lines are written as `setup` reads them: any line break ends a line, blanks
# split words, blank lines and lines whose first non-blank is "#" are skipped;
# of the Flatpak mapping only its keys count.
DEBIAN = "Debian package names"
ARCH = "Arch package names"
RPM = "RPM package names"
FLATPAK = "Flatpak application IDs"


def refused(file, what, *words):
    return {"file": file, "what": what, "words": list(words)}


FOLDERS = [
    {
        "programs.txt": (
            "\ufeffvim\n"
            "# a comment\n"
            "  # an indented comment\n"
            "\t# removed jq for now\n"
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
            "# Written by setup export on 2026-12-17 09:30 UTC (family: arch): the Flatpak apps.\n"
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
        },
        # The words of templates stay words, refused as any other.
        "refused": {
            "apt": [refused("programs.txt", DEBIAN, "user@host", "no\u00a0break", "{{", "7", "*",
                            "6", "}}", "{%", "%}", "not#comment")],
        },
    },
    {
        # Only aur.txt is there, with a word a package tool would take for an option.
        "aur.txt": "yay\n-Syu\n",
        "expected": {
            "setup_programs": [],
            "setup_aur": ["yay", "-Syu"],
            "setup_flatpaks": [],
        },
        "refused": {"pacman": [refused("aur.txt", ARCH, "-Syu")]},
    },
    {
        # Patterns, which the package modules would expand, and an ID short
        # of three elements; a commented-out name is no word.
        "programs.txt": "# removed jq for now\nh?llo\nlibjq*\ngit\n",
        "flatpaks.txt": "{'org.gimp': 'GIMP', 'org.gimp.GIMP': 'GIMP'}\n",
        "expected": {
            "setup_programs": ["h?llo", "libjq*", "git"],
            "setup_flatpaks": ["org.gimp", "org.gimp.GIMP"],
        },
        "refused": {
            "apt": [refused("programs.txt", DEBIAN, "h?llo", "libjq*"),
                    refused("flatpaks.txt", FLATPAK, "org.gimp")],
            "dnf": [refused("programs.txt", RPM, "h?llo", "libjq*"),
                    refused("flatpaks.txt", FLATPAK, "org.gimp")],
        },
    },
    {
        # Each name passes one tool's rule and fails another's: the machine's
        # package tool picks the rule; one the play does not know passes none.
        "programs.txt": "gtk2+\nNetworkManager-wifi\npython-pyqt5@x\n",
        "expected": {"setup_programs": ["gtk2+", "NetworkManager-wifi", "python-pyqt5@x"]},
        "refused": {
            "apt": [refused("programs.txt", DEBIAN, "gtk2+", "NetworkManager-wifi",
                            "python-pyqt5@x")],
            "pacman": [refused("programs.txt", ARCH, "NetworkManager-wifi")],
            **{manager: [refused("programs.txt", RPM, "python-pyqt5@x")]
               for manager in ("dnf", "dnf5", "yum", "atomic_container")},
            "zypper": [refused("programs.txt", "names this play knows for zypper (it knows apt, "
                               "pacman, dnf, yum and rpm-ostree)", "gtk2+", "NetworkManager-wifi",
                               "python-pyqt5@x")],
        },
    },
]


def evaluate(play_vars, folder, expression, managers, home):
    """`expression` as Ansible templates it with the play's variables and the
    play in `folder`, on one machine of each package tool in `managers`."""
    extra = os.path.join(home, "vars.json")
    with open(extra, "w", encoding="utf-8") as out:
        json.dump(play_vars, out)
    inventory = os.path.join(home, "inventory")
    with open(inventory, "w", encoding="utf-8") as out:
        for manager in managers:
            out.write(f"{manager} ansible_connection=local ansible_pkg_mgr={manager}\n")
    environment = dict(os.environ, HOME=home, ANSIBLE_LOCAL_TEMP=os.path.join(home, "tmp"),
                       ANSIBLE_STDOUT_CALLBACK="json", ANSIBLE_LOAD_CALLBACK_PLUGINS="1",
                       ANSIBLE_LOCALHOST_WARNING="false", ANSIBLE_NOCOLOR="1")
    run = subprocess.run(
        ["ansible", "all", "--inventory", inventory, "--playbook-dir", folder,
         "--extra-vars", "@" + extra, "--module-name", "ansible.builtin.debug",
         "--args", "msg=" + expression],
        capture_output=True, text=True, env=environment, cwd=home, check=False)
    if run.returncode != 0:
        fail(f"ansible ended with {run.returncode}:\n{run.stdout}\n{run.stderr}")
    # A missing list is no fault: nothing may warn about it.
    if "WARNING" in run.stderr:
        fail(f"ansible warned:\n{run.stderr}")
    hosts = json.loads(run.stdout)["plays"][0]["tasks"][0]["hosts"]
    return {manager: hosts[manager]["msg"] for manager in managers}


def play_vars_of(playbook):
    if shutil.which("ansible") is None:
        missing("ansible")
    return load(playbook)[0]["vars"]


def check_lists(playbook):
    play_vars = play_vars_of(playbook)
    failures = []
    with tempfile.TemporaryDirectory() as home:
        for number, folder in enumerate(FOLDERS):
            lists = os.path.join(home, f"lists{number}")
            os.mkdir(lists)
            for name, text in folder.items():
                if name.endswith(".txt"):
                    with open(os.path.join(lists, name), "w", encoding="utf-8", newline="") as out:
                        out.write(text)
            names = list(folder["expected"]) + ["setup_refused"]
            expression = "{{ {" + ", ".join(f"'{n}': {n}" for n in names) + "} }}"
            results = evaluate(play_vars, lists, expression, list(folder["refused"]), home)
            for manager, got in results.items():
                expected = dict(folder["expected"], setup_refused=folder["refused"][manager])
                for name, value in expected.items():
                    if got.get(name) != value:
                        failures.append(f"folder {number}, {manager}, {name}:\n"
                                        f"  expected {value}\n  got      {got.get(name)}")
    if failures:
        fail("\n".join(failures))


TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                     "package_names.txt")
# The table's kinds and the play's rule of each.
RULES = {"debian": "setup_debian_name", "arch": "setup_arch_name", "rpm": "setup_rpm_name",
         "flatpak": "setup_flatpak_id"}


def read_table():
    rows = []
    with open(TABLE, encoding="utf-8") as table:
        for line in table.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            kind, word, verdict = line.split("\t")
            if kind not in RULES or verdict not in ("ok", "refused"):
                fail(f"a row of the table that does not read: {line!r}")
            rows.append((kind, word, verdict))
    return rows


def check_names(playbook):
    play_vars = play_vars_of(playbook)
    rows = read_table()
    with tempfile.TemporaryDirectory() as home:
        # The words reach the templates as the lists do, through a lookup:
        # data, never templated themselves.
        parts = []
        for kind, rule in RULES.items():
            path = os.path.join(home, kind + ".words")
            with open(path, "w", encoding="utf-8", newline="") as out:
                out.write("\n".join(word for k, word, _ in rows if k == kind))
            parts.append(f"'{kind}': lookup('ansible.builtin.file', '{path}').split('\\n')"
                         f" | reject('match', {rule}) | list")
        got = evaluate(play_vars, home, "{{ {" + ", ".join(parts) + "} }}", ["apt"], home)["apt"]
    failures = [f"{kind} {word!r}: the table says {verdict}, the play "
                f"{'refuses' if word in got[kind] else 'passes'} it"
                for kind, word, verdict in rows
                if (word in got[kind]) != (verdict == "refused")]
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


CHECKS = {"yaml": check_yaml, "lists": check_lists, "names": check_names, "syntax": check_syntax,
          "lint": check_lint}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CHECKS:
        sys.exit(__doc__)
    CHECKS[sys.argv[2]](sys.argv[1])
