#!/usr/bin/env bash
# Installs everything a fresh Debian 12 needs to build, run and test Linkprober (--build-only: to build
# and run it).
# Fast and silent when every package is already there.
set -euo pipefail

# What building and starting the program needs (scripts/run.sh installs only these: --build-only).
build_packages=(
    # toolchain
    build-essential cmake ninja-build ccache clang clang-format libclang-rt-14-dev lld
    # libraries
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libcurl4-openssl-dev qtkeychain-qt6-dev
    # the test frameworks, which the build's configuration looks for
    libgtest-dev libgmock-dev libbenchmark-dev
    # installed files made at build time: the icon's PNG sizes, the man pages and the completion
    librsvg2-bin python3
)
# What the tests need besides.
test_packages=(
    # printed PDFs are read back
    poppler-utils
    # desktop tools: screenshots, mail hand-off
    xvfb imagemagick x11-utils xdotool xdg-utils
    # the window on Wayland: Qt's platform plugin and a compositor that runs without a screen
    qt6-wayland weston
    # namespaces and sysctls for the ICMP, route and ARP tests
    iproute2 procps util-linux
    # peers that the ICMP tools are compared with in the same namespaces
    iputils-ping iputils-tracepath traceroute fping
    # servers the integration tests start on loopback (in.fingerd answers through the finger client)
    xinetd fingerd finger nsd chrony nginx python3-pyftpdlib python3-aiosmtpd opensmtpd
    # certificates for the TLS web server of the Throughput tests
    openssl
    # dig, which NS Lookup's answers are compared with
    dnsutils
    # a plain reader of the chargen service beside Character Generator in its benchmark
    socat
    # Port Scan: a firewall that drops inside a test's namespace, and the scanner it is timed beside
    nftables nmap
    # the installed tree and the Debian package are checked with what a distribution checks them with
    desktop-file-utils appstream man-db dpkg-dev bash-completion
)
packages=("${build_packages[@]}")
if [[ "${1:-}" != --build-only ]]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

as_root=()
if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "install-deps: missing ${missing[*]}; run as root (sudo is not available)" >&2
        exit 1
    fi
fi

echo "install-deps: installing ${missing[*]}"
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q)

# Servers are started by the tests themselves; one started by its package would hold the ports they use.
policy=/usr/sbin/policy-rc.d
own_policy=0
if [[ ! -e "$policy" ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$policy" >/dev/null
    "${as_root[@]}" chmod 755 "$policy"
    own_policy=1
fi
remove_policy() {
    if ((own_policy)); then
        "${as_root[@]}" rm -f "$policy"
    fi
}
trap remove_policy EXIT

"${apt[@]}" update
"${apt[@]}" install -y "${missing[@]}"
echo "install-deps: done"
