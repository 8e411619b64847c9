#!/usr/bin/env bash
# Fails on a C++ file that differs from .clang-format (Debian 12's clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format-14 --dry-run --Werror
