#!/usr/bin/env bash
# Builds the Debian package of a build with cpack and checks it as apt and dpkg would see it: the files
# are where a desktop looks for them, Depends covers every library the programs load (as dpkg-shlibdeps
# found them), the package has no maintainer scripts (so it changes no system setting), and apt would
# install it here.
#
#   check-debian-package.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! (cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
deb=$out/linkprober_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    ls "$out"
    echo "FAIL: no $deb"
    exit 1
fi

dpkg-deb --contents "$deb" | awk '{ print $6 }' >"$out/contents"
for path in ./usr/bin/linkprober ./usr/bin/linkprober-cli ./usr/share/applications/com.marrowcove.Linkprober.desktop \
    ./usr/share/metainfo/com.marrowcove.Linkprober.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/linkprober.svg \
    ./usr/share/icons/hicolor/48x48/apps/linkprober.png ./usr/share/man/man1/linkprober.1 \
    ./usr/share/man/man1/linkprober-cli.1 ./usr/share/bash-completion/completions/linkprober-cli \
    ./usr/share/doc/linkprober/guide.html; do
    grep -qxF "$path" "$out/contents" || fail "the package lacks $path"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' "$out/contents")
[[ -z $outside ]] || fail "the package puts files outside /usr: $outside"

# Nothing runs at install: the control part holds only the control file and the checksums.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v -e '^\./$' | sort | tr '\n' ' ')
[[ $control == "./control ./md5sums " ]] || fail "the package has maintainer scripts or more: $control"

# Every library the programs need comes from a package in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
for program in linkprober linkprober-cli; do
    while read -r soname; do
        library=$(ldconfig -p | awk -v so="$soname" '$1 == so { print $NF; exit }')
        # dpkg knows a library by the path its package gave, which may be /lib or /usr/lib.
        real=$(readlink -f "$library")
        owner=$(dpkg -S "*/$(basename "$(dirname "$real")")/$(basename "$real")" 2>/dev/null | head -1 | cut -d: -f1)
        [[ -n $owner ]] || { fail "$program needs $soname, which no package ships"; continue; }
        [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
            fail "$program needs $soname from $owner, which Depends ($depends) lacks"
    done < <(readelf -d "$out/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
# Qt loads the SVG icon engine at run time; nothing links it.
[[ $depends == *libqt6svg6* ]] || fail "Depends lacks libqt6svg6, which draws the icons"

if ! apt-get -s install "$deb" >"$out/apt.log" 2>&1; then
    cat "$out/apt.log"
    fail "apt-get -s install $deb"
fi
grep -q '^Inst linkprober ' "$out/apt.log" || fail "apt-get -s would not install linkprober: $(cat "$out/apt.log")"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Debian package: all checks passed ($(du -k "$deb" | cut -f1) KiB, Depends: $depends)"
