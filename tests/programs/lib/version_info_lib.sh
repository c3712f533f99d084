# shellcheck shell=bash
# Sourced by the Windows tests after test_lib.sh: the version information of a Windows file as
# Windows reads it for the file's properties, through tests/programs/helpers/version_info.cpp under Wine.

# check_version_info TOOL VERSION FILE RUSSIAN ENGLISH: FILE carries VERSION (major.minor.patch)
# in its numbers and its texts, in a Russian and an English block with these descriptions.
check_version_info() {
    local tool=$1 version=$2 file=$3 name info language
    name=$(basename "$file")
    # Wine's own messages stay apart.
    # shellcheck disable=SC2154  # $work is test_lib.sh's
    if ! info=$(wine "$tool" "$(winepath -w "$file" 2>/dev/null)" 2>"$work/version_info.stderr"); then
        fail "$name: no version information: $(cat "$work/version_info.stderr")"
        return
    fi
    version_value() { sed -n "s/^$1 $2 //p" <<<"$info"; }
    check "$name: file version number" "file $version.0" "$(grep '^file ' <<<"$info")"
    check "$name: product version number" "product $version.0" "$(grep '^product ' <<<"$info")"
    check "$name: languages" "0409 0419" \
        "$(grep -o '^[0-9a-f]\{4\} ' <<<"$info" | sort -u | tr -d '\n' | sed 's/ $//')"
    for language in 0419 0409; do
        check "$name $language: file version" "$version" "$(version_value $language FileVersion)"
        check "$name $language: product version" "$version" \
            "$(version_value $language ProductVersion)"
    done
    check "$name: Russian description" "$4" "$(version_value 0419 FileDescription)"
    check "$name: English description" "$5" "$(version_value 0409 FileDescription)"
}
