# fish completion for setup

# True when the words before the cursor, after "setup", are exactly the arguments.
function __setup_completing_after
    set -l words (commandline -opc)
    set -e words[1]
    test "$words" = "$argv"
end

complete -c setup -f
complete -c setup -n __setup_completing_after -a install -d 'Install without the menu'
complete -c setup -n __setup_completing_after -a --help -d 'Show the usage'
complete -c setup -n __setup_completing_after -a --version -d 'Show the version'
complete -c setup -n '__setup_completing_after install' -a --system -d 'Install packages with dnf'
complete -c setup -n '__setup_completing_after install' -a --flatpak -d 'Install apps from Flathub'
complete -c setup -n '__setup_completing_after install' -a --drivers -d 'Install a graphics driver with dnf'
complete -c setup -n '__setup_completing_after install --drivers' -a nvidia -d akmod-nvidia
complete -c setup -n '__setup_completing_after install --drivers' -a amd -d mesa-dri-drivers
complete -c setup -n '__setup_completing_after install --drivers' -a intel -d intel-media-driver
