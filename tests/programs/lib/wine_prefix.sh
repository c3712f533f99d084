# shellcheck shell=bash
# Sourced wherever Windows programs run under Wine (the Windows tests, the pictures of the Windows
# window, the Windows start-up benchmark): the one way to make a Wine prefix for a run.

# fresh_wine_prefix FOLDER: a Wine prefix of its own in FOLDER, made now, for everything run from
# here on: nothing from an earlier run or from the user's ~/.wine, no Mono or Gecko installer
# asked for. Its first session has ended on return: a desktop it left running would hold no
# display for a window opened later.
fresh_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine wineboot --init >/dev/null 2>&1
    wineserver -w
}
