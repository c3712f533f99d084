# The facts of the product, each written once. The code reads them from the header made of
# cmake/product.h.in; the menu entry, AppStream, the man pages, the Windows resources and the
# installer from the files made of theirs. scripts/project-version reads the version here too.
set(VOMB_PRODUCT_NAME "vomb")
set(VOMB_DISPLAY_NAME "Расчёт налогов ИП")
set(VOMB_VERSION "1.0.0")
set(VOMB_PUBLISHER "vomb maintainers")
# A placeholder on a reserved domain until the project has a public one: the AppStream screenshot
# must be fetched from it (docs/pictures/window-page1-120dpi.png published as screenshots/).
set(VOMB_HOMEPAGE "https://vomb.example.org")
# One id for the menu entry's file name, the AppStream component and the window's app id, so
# that docks and software centres match the running window to its entry.
set(VOMB_APP_ID "org.example.vomb")
