#!/usr/bin/env bash
# Fails when a C++ file of the repository does not match .clang-format, and says how to fix it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h')
unformatted=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
        unformatted+=("$f")
    fi
done
if [ "${#unformatted[@]}" -ne 0 ]; then
    echo "check_format: these files do not match .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Fix them with:  clang-format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "check_format: ${#files[@]} files match .clang-format"
