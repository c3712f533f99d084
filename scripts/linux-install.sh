#!/bin/sh
# Installs vomb from the folder this script is in: per user into ~/.local, or, run as root, for
# every user into /usr/local; the installed vomb keeps each user's inputs in that user's
# ~/.local/share/vomb/vomb.dat. Each install lists its files in PREFIX/share/vomb/installed-files;
# --uninstall removes exactly those, and the saved inputs (vomb.dat) stay where they are.
# Installing again, a newer version too, replaces the listed files and removes those no longer
# shipped. Installed, this script is PREFIX/share/vomb/uninstall.sh and uninstalls its prefix.
#
#   ./install.sh [--prefix DIR]
#   ./install.sh --uninstall [--prefix DIR]
set -eu
umask 022

die() { echo "vomb install.sh: $*" >&2; exit 1; }
usage() {
  echo "usage: $0 [--uninstall] [--prefix DIR]" >&2
  exit "${1:-2}"
}

here=$(cd "$(dirname "$0")" && pwd)
action=install
prefix=""
if [ "$(basename "$0")" = uninstall.sh ]; then
  action=uninstall
  prefix=$(cd "$here/../.." && pwd)
fi
while [ $# -gt 0 ]; do
  case $1 in
    --uninstall) action=uninstall ;;
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift ;;
    --prefix=*) prefix=${1#--prefix=} ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
  shift
done
if [ -z "$prefix" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    prefix=/usr/local
  else
    [ -n "${HOME:-}" ] || die "HOME is not set: name the folder with --prefix"
    prefix=$HOME/.local
  fi
fi
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
while [ "${prefix%/}" != "$prefix" ]; do prefix=${prefix%/}; done
[ -n "$prefix" ] || die "refusing to install into /"
list=$prefix/share/vomb/installed-files
uninstaller=$prefix/share/vomb/uninstall.sh

# A list names only files inside its prefix; anything else in it is not ours to remove.
ours() {
  case $1 in
    "$prefix"/*) case $1 in */../* | */./*) return 1 ;; esac ;;
    *) return 1 ;;
  esac
}
remove_listed() {  # remove_listed LIST [KEEP]: every file of LIST that KEEP does not also name
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    ours "$f" || { echo "vomb install.sh: left alone, outside $prefix: $f" >&2; continue; }
    if [ -n "${2:-}" ] && grep -Fqx -- "$f" "$2"; then continue; fi
    if [ -L "$f" ] || [ -e "$f" ]; then rm -f -- "$f"; fi
  done <"$1"
}
# vomb's own folders go once empty; the shared ones (bin, the icon theme's) stay, and so does
# share/vomb when it holds the user's inputs.
remove_own_folders() {
  for d in share/doc/vomb share/vomb; do
    [ -d "$prefix/$d" ] || continue
    # Deepest first; rmdir leaves any folder that still holds something.
    find "$prefix/$d" -depth -type d -exec rmdir {} \; 2>/dev/null || true
  done
}

if [ "$action" = uninstall ]; then
  [ -f "$list" ] || die "vomb is not installed in $prefix: $list is missing"
  remove_listed "$list"
  remove_own_folders
  echo "vomb: uninstalled from $prefix"
  exit 0
fi

# The files to install are those the tarball was made with (MANIFEST), not whatever the folder
# holds now: a vomb run where it was unpacked keeps its vomb.dat beside itself. That vomb is the
# portable one; MANIFEST's installed/bin/vomb, which keeps each user's inputs in that user's data
# folder, goes in its place, as every installed/X goes to X.
[ -f "$here/MANIFEST" ] || die "run the install.sh of the unpacked vomb folder"
[ "$(cd "$prefix" 2>/dev/null && pwd -P)" != "$(cd "$here" && pwd -P)" ] ||
  die "$prefix is the unpacked folder itself"
payload=$(cat "$here/MANIFEST")
for f in $payload; do
  [ -f "$here/$f" ] || die "the unpacked folder lacks $f: unpack the tarball again"
done

# The new list, written before any file is copied, also names the earlier install's files:
# whatever stops this install halfway, every file it leaves is listed.
mkdir -p "$prefix/share/vomb"
new_list=$(mktemp)
trap 'rm -f "$new_list"' EXIT
{
  echo "$payload" | while IFS= read -r f; do echo "$prefix/${f#installed/}"; done
  echo "$uninstaller"
  echo "$list"
} >"$new_list"
if [ -f "$list" ]; then
  cat "$list" "$new_list" | LC_ALL=C sort -u >"$list.union"
  mv -f "$list.union" "$list"
else
  cat "$new_list" >"$list"
fi

# The menu entry names the program by its full path: ~/.local/bin is often not on a desktop
# session's PATH. Exec quoting: inside double quotes, " ` $ and \ take a backslash, and the
# entry's string escaping doubles every backslash.
exec_line="Exec=\"$(printf '%s' "$prefix/bin/vomb" | sed 's/[\\"`$]/\\&/g; s/\\/\\\\/g')\""
# Each file is written beside its place and then renamed over it: a running vomb keeps its
# old file, and no file is ever half written.
place() {  # place SOURCE TARGET MODE
  mkdir -p "$(dirname "$2")"
  # mv would move the file into a folder in its place.
  if [ -d "$2" ] && [ ! -L "$2" ]; then die "a folder is in the place of $2"; fi
  case $2 in
    */share/applications/*.desktop)
      # Through the environment: awk -v would take the backslashes as escapes.
      EXEC_LINE=$exec_line awk '/^Exec=/ { print ENVIRON["EXEC_LINE"]; next } { print }' "$1" \
        >"$2.new" ;;
    *) cp "$1" "$2.new" ;;
  esac
  chmod "$3" "$2.new"
  mv -f "$2.new" "$2"
}
echo "$payload" | while IFS= read -r f; do
  target=${f#installed/}
  case $target in
    bin/*) mode=755 ;;
    *) mode=644 ;;
  esac
  place "$here/$f" "$prefix/$target" "$mode"
done
place "$here/install.sh" "$uninstaller" 755

# The earlier install's files that this one does not ship go, and the list is this install's.
remove_listed "$list" "$new_list"
cat "$new_list" >"$list.new"
mv -f "$list.new" "$list"
echo "vomb: installed into $prefix; to uninstall: $uninstaller"
case ":${PATH:-}:" in
  *":$prefix/bin:"*) ;;
  *) echo "vomb: $prefix/bin is not on PATH; the menu entry starts vomb by its full path" ;;
esac
