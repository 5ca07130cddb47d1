#!/bin/sh
# The Debian packages of both programs, built once into a temporary folder: each holds its
# program, help page, menu entry and icon, depends on the Qt runtime, and holds nothing of the
# other program or of the build, and the manual page of each program docs/ holds a page for.
# Usage: package_contents.sh <build folder> [<source folder>]
set -eu
build=$1
source=${2:-}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# A sanitizer tree builds only the test programs, not the programs a package holds.
for program in bench/tavrin redirector/norvex; do
    [ -x "$build/$program" ] || { echo "SKIP: $program is not built in $build"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }

for program in tavrin norvex; do
    other=$([ "$program" = tavrin ] && echo norvex || echo tavrin)
    package=$(ls "$work"/${program}_*.deb 2>/dev/null | head -n 1)
    [ -n "$package" ] || { fail "no package for $program"; continue; }
    dpkg-deb -c "$package" >"$work/$program.list"
    for file in "/usr/bin/$program" "/usr/share/applications/$program.desktop" \
                "/usr/share/icons/hicolor/scalable/apps/$program.svg" \
                "/usr/share/$program/$program.md"; do
        grep -q " \.$file\$" "$work/$program.list" || fail "$program lacks $file"
    done
    if [ -n "$source" ] && [ -e "$source/docs/$program.1" ]; then
        grep -q " \./usr/share/man/man1/$program\.1\.gz\$" "$work/$program.list" ||
            fail "$program lacks its manual page /usr/share/man/man1/$program.1.gz"
    fi
    grep -q "^-rwxr-xr-x .* \./usr/bin/$program\$" "$work/$program.list" ||
        fail "$program is not installed executable"
    grep -Eq "$other|\.a\$|/include/|_tests\$" "$work/$program.list" &&
        fail "$program holds what is not its own: $(grep -E "$other|\.a\$|/include/|_tests\$" "$work/$program.list")"
    depends=$(dpkg-deb -f "$package" Depends)
    for runtime in libqt6core6 libqt6gui6 libqt6widgets6; do
        echo "$depends" | grep -q "$runtime" || fail "$program does not depend on $runtime: $depends"
    done
    if command -v desktop-file-validate >/dev/null; then
        dpkg-deb -x "$package" "$work/$program.root"
        desktop-file-validate "$work/$program.root/usr/share/applications/$program.desktop" ||
            fail "$program.desktop is not valid"
    fi
done
exit $failed
