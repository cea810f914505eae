# fish completion for setup

# True when the words before the cursor, after "setup" and the leading
# options (a dry run's flag, --family NAME), are exactly the arguments.
function __setup_completing_after
    set -l words (commandline -opc)
    set -e words[1]
    while set -q words[1]
        if contains -- "$words[1]" --dry-run -n
            set -e words[1]
        else if test "$words[1]" = --family; and set -q words[2]
            set -e words[1..2]
        else
            break
        end
    end
    test "$words" = "$argv"
end

# The word before the cursor is --family.
function __setup_completing_family
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test "$words[-1]" = --family
end

# Nothing but "setup" before the cursor.
function __setup_completing_first
    test (count (commandline -opc)) -eq 1
end

complete -c setup -f
complete -c setup -n __setup_completing_first -a --dry-run -d 'Show the commands, run none'
complete -c setup -n __setup_completing_after -a apply -d 'Install what the lists of an export hold'
complete -c setup -n __setup_completing_after -a export -d 'Write lists of what you added to this machine'
complete -c setup -n __setup_completing_after -a history -d 'List the runs that installed something'
complete -c setup -n __setup_completing_after -a install -d 'Install without the menu'
complete -c setup -n __setup_completing_after -a show -d 'Print a shipped catalogue or script'
complete -c setup -n __setup_completing_after -a undo -d 'Take back what a run installed'
# The shipped files, as data/ holds them.
complete -c setup -n '__setup_completing_after show' -a 'arch.txt aur.txt debian.txt fedora.txt flatpaks.txt programs.txt third-party.txt common.bash docker.sh oh-my-posh.sh openvpn3.sh tailscale.sh'
complete -c setup -n __setup_completing_first -a --family -d 'Name the family, where the guess is wrong'
complete -c setup -n __setup_completing_family -a 'arch debian fedora fedora-atomic'
complete -c setup -n __setup_completing_first -a --help -d 'Show the usage'
complete -c setup -n __setup_completing_first -a --version -d 'Show the version'
complete -c setup -n '__setup_completing_after export' -a --all -d 'Every package, not only those you added'
complete -c setup -n '__setup_completing_after export' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after export' -a --ansible -d 'Also write an Ansible playbook that applies the lists'
complete -c setup -n '__setup_completing_after export --all' -a --ansible -d 'Also write an Ansible playbook that applies the lists'
complete -c setup -n '__setup_completing_after export --ansible' -a --all -d 'Every package, not only those you added'
complete -c setup -n '__setup_completing_after export --all' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after export --ansible' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after export --all --ansible' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after export --ansible --all' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after apply' -a '(__fish_complete_directories (commandline -ct))'
complete -c setup -n '__setup_completing_after install' -a --system -d 'Install packages with the family\'s package tool'
complete -c setup -n '__setup_completing_after install' -a --flatpak -d 'Install apps from Flathub'
complete -c setup -n '__setup_completing_after install' -a --drivers -d 'Install a graphics driver'
complete -c setup -n '__setup_completing_after install --drivers' -a nvidia -d 'NVIDIA driver'
complete -c setup -n '__setup_completing_after install --drivers' -a amd -d 'AMD (Mesa) drivers'
complete -c setup -n '__setup_completing_after install --drivers' -a intel -d 'Intel drivers'
