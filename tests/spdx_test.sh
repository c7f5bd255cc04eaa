#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Every file git tracks carries "SPDX-License-Identifier: Apache-2.0" in its
# first three lines (after a shebang or an XML declaration, inside the
# language's comment), except data: the fuzz corpus, JSON, Markdown, and the
# licence texts and .gitignore themselves.
#   tests/spdx_test.sh <source directory>
set -euo pipefail
cd "$1"
missing=0
checked=0
while IFS= read -r -d '' file; do
    case $file in
        tests/fuzz/corpus/*|*.json|*.md|LICENSE|NOTICE|.gitignore|*/.gitignore) continue ;;
    esac
    [ -f "$file" ] || continue  # deleted in the work tree, not yet committed
    checked=$((checked + 1))
    if ! head -n 3 -- "$file" | grep -q 'SPDX-License-Identifier: Apache-2\.0'; then
        echo "no SPDX-License-Identifier: Apache-2.0 line at the top of $file"
        missing=$((missing + 1))
    fi
done < <(git ls-files -z --cached)
echo "$checked files checked, $missing without the SPDX line"
[ "$missing" -eq 0 ]
