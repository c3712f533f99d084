#!/usr/bin/env bash
# The version information of the Windows programs as Windows reads it (tests/programs/helpers/version_info.cpp
# under Wine): the version in all three parts, in the numbers and in the texts, and the file's
# description in Russian and in English.
# Usage: windows_version_info_test.sh VERSION_INFO_EXE VERSION PROGRAM.exe...
set -euo pipefail

tool=$1
version=$2
shift 2
# shellcheck source=lib/test_lib.sh
source "$(dirname "$0")/lib/test_lib.sh"

# shellcheck source=lib/version_info_lib.sh
source "$(dirname "$0")/lib/version_info_lib.sh"

if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    fail "the project's version '$version' is not major.minor.patch"
fi
for program in "$@"; do
    case $(basename "$program") in
        vomb.exe) check_version_info "$tool" "$version" "$program" "Налоги и взносы индивидуального предпринимателя" \
            "Taxes and contributions of an individual entrepreneur" ;;
        vomb-calc.exe) check_version_info "$tool" "$version" "$program" "Пакетный расчёт налогов vomb" \
            "vomb batch tax calculator" ;;
        *) fail "no descriptions known for $program" ;;
    esac
done
finish
