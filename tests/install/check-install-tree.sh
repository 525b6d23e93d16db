#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and checks what a desktop and a distribution read there: the
# desktop entry and the AppStream file validate, the icon is in the hicolor theme at every size, the man
# pages render and say what the installed linkprober-cli answers to --help, and the bash completion offers
# its subcommands and options through bash's own completion machinery.
#
#   check-install-tree.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
app_id=com.marrowcove.Linkprober
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
root=$dest/usr
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest/install.log" 2>&1; then
    cat "$dest/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
cli=$root/bin/linkprober-cli

for file in bin/linkprober bin/linkprober-cli; do
    [[ -x $root/$file ]] || fail "$file is not installed as a program"
done
for file in "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    share/man/man1/linkprober.1 share/man/man1/linkprober-cli.1 \
    share/bash-completion/completions/linkprober-cli share/doc/linkprober/guide.html \
    share/doc/linkprober/README.md; do
    [[ -s $root/$file ]] || fail "$file is missing or empty"
done

# --- desktop entry and AppStream ---------------------------------------------------------------------
desktop=$root/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
program=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $root/bin/${program%% *} ]] || fail "Exec=$program is not an installed program"
metainfo=$root/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest release in the metainfo is $newest, the program is $version"

# --- icon: the scalable one and each PNG at its own size ------------------------------------------------
hicolor=$root/share/icons/hicolor
[[ -s $hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon has no scalable/apps/$icon.svg"
for size in 16 22 24 32 48 64 128 256; do
    png=$hicolor/${size}x${size}/apps/$icon.png
    got=$(/usr/bin/python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", data[16:24]) if data[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png" 2>&1)
    [[ $got == "${size}x${size}" ]] || fail "$png: $got"
done

# --- man pages: they render without a warning and say what --help says -------------------------------------
mapfile -t tools < <("$cli" --help | awk '/^Tools:/ { listed = 1; next } listed && NF { print $1 }')
((${#tools[@]} >= 21)) || fail "linkprober-cli --help lists ${#tools[@]} tools"
squeeze() { tr -s ' \n' '  '; }
declare -A page_text
for page in linkprober linkprober-cli; do
    page_text[$page]=$(LC_ALL=C MANWIDTH=100 man --warnings -l "$root/share/man/man1/$page.1" 2>"$dest/warnings" | squeeze)
    [[ ! -s $dest/warnings ]] || fail "man -l $page.1 warns: $(cat "$dest/warnings")"
    [[ ${page_text[$page]} == *"NAME $page - "* ]] || fail "$page.1 has no NAME line for $page"
done
# At any width, a program's name or an option is never broken at its dash, and no line ends in a dash
# after a bracket ("(-" before a program's name); English words such as high-resolution may break.
for page in linkprober linkprober-cli; do
    for width in 40 50 60 70 80 90 100 120; do
        broken=$(LC_ALL=C MANWIDTH=$width man -l "$root/share/man/man1/$page.1" 2>/dev/null |
            grep -nE -- '([^[:alpha:]]|linkprober)-$' | head -3)
        [[ -z $broken ]] || fail "$page.1 at $width columns breaks a word at its dash: $broken"
    done
done
for tool in "${tools[@]}"; do
    help=$("$cli" "$tool" --help)
    usage=$(sed -n 's/^Usage: //p' <<<"$help" | head -1 | squeeze)
    [[ ${page_text[linkprober-cli]} == *"$usage"* ]] || fail "linkprober-cli.1 lacks the usage of $tool: $usage"
    [[ ${page_text[linkprober]} == *"linkprober-cli $tool)"* ]] || fail "linkprober.1 does not list $tool"
    # Each tool shows its structured output by an example that --help gives too.
    example=$(sed -n 's/^Example: //p' <<<"$help" | squeeze)
    [[ $example == "linkprober-cli $tool "*"--format "* ]] || fail "$tool --help gives no --format example"
    [[ ${page_text[linkprober-cli]} == *"Example $example"* ]] || fail "linkprober-cli.1 lacks the example of $tool"
done

# --- bash completion, through bash-completion's loader as an interactive shell has it ------------------
# complete_words LINE: what Tab offers at the end of LINE, one per line.
cat >"$dest/complete.bash" <<'SCRIPT'
# Found the way an interactive shell finds it: bash-completion's loader looks in $XDG_DATA_DIRS.
export XDG_DATA_DIRS=$1
source /usr/share/bash-completion/bash_completion
_completion_loader linkprober-cli
registered=$(complete -p linkprober-cli) || exit 1
function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registered")
shift
for line in "$@"; do
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$function" linkprober-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "$line|$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
done
SCRIPT
offered() {  # offered LINE: the sorted words offered for LINE, space-separated
    bash --norc --noprofile "$dest/complete.bash" "$root/share" "$1" | sed 's/^[^|]*|//; s/ $//'
}
expect_offer() {  # expect_offer LINE WORDS...: Tab at the end of LINE offers at least WORDS
    local line=$1 got
    got=" $(offered "$line") "
    shift 1
    for word in "$@"; do
        [[ $got == *" $word "* ]] || fail "completion of '$line' lacks $word (offered:$got)"
    done
}
[[ $(offered "linkprober-cli ") == "$(printf '%s\n' "${tools[@]}" | sort | tr '\n' ' ' | sed 's/ $//')" ]] ||
    fail "completion of the tool offers $(offered "linkprober-cli "), --help lists ${tools[*]}"
expect_offer "linkprober-cli pi" ping pingscan
[[ $(offered "linkprober-cli pi") == "ping pingscan" ]] || fail "completion of 'pi' offers $(offered "linkprober-cli pi")"
for tool in "${tools[@]}"; do
    help=$("$cli" "$tool" --help)
    mapfile -t names < <(grep -oE -- '(^|[[ |])--[a-z][a-z0-9-]*' <<<"$help" | sed 's/^[[ |]//' | sort -u)
    expect_offer "linkprober-cli $tool --" --help "${names[@]}"
    # An option with a few fixed values offers them.
    while read -r option values; do
        # shellcheck disable=SC2086
        expect_offer "linkprober-cli $tool $option " ${values//|/ }
    done < <(grep -oE -- '--[a-z][a-z0-9-]*[ =][a-z0-9]+(\|[a-z0-9]+)+' <<<"$help" | tr '=' ' ' | sort -u)
done

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed tree: all checks passed"
