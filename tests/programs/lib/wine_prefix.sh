# shellcheck shell=bash
# Sourced wherever Windows programs run under Wine (the Windows tests, the pictures of the Windows
# window, the Windows start-up benchmark): the one way to make a Wine prefix for a run.

# in_fixed_layout "$0" "$@": runs the calling script again with no randomised address space,
# unless it already runs so; whatever it starts inherits that. Debian's Wine has no preloader to
# keep free the addresses Windows fixes: a randomised heap then covers the shared user data page
# in about one start of 2,000, and that start fails ("failed to map the shared user data").
in_fixed_layout() {
    (((16#$(</proc/self/personality) & 16#40000) != 0)) || exec setarch "$(uname -m)" -R bash "$@"
}

# fresh_wine_prefix FOLDER: a Wine prefix of its own in FOLDER, made now, for everything run from
# here on: nothing from an earlier run or from the user's ~/.wine, no Mono or Gecko installer
# asked for. Its first session has ended on return: a desktop it left running would hold no
# display for a window opened later.
fresh_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine wineboot --init >/dev/null 2>&1
    wineserver -w
}
