# What a program on a static Qt carries inside itself, as no Qt is installed beside it: DejaVu Sans
# Condensed, the font the window is drawn for, which the target system may lack (Windows always
# does), and Qt's own Russian texts (the print and save dialogs). Both come from this machine's
# packages (fonts-dejavu-extra, qt6-translations-l10n). They are the window's (ui/), so the
# window tests have them too; run/process_*.cpp and ui/translation.cpp take them from there.
find_file(VOMB_FONT_FILE DejaVuSansCondensed.ttf
          PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(_vomb_font_dir ${VOMB_FONT_FILE} DIRECTORY)
qt_add_resources(ui fonts PREFIX /fonts BASE ${_vomb_font_dir} FILES ${VOMB_FONT_FILE})
find_file(VOMB_QT_TRANSLATION qtbase_ru.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(_vomb_translation_dir ${VOMB_QT_TRANSLATION} DIRECTORY)
qt_add_resources(ui translations PREFIX /translations BASE ${_vomb_translation_dir}
                 FILES ${VOMB_QT_TRANSLATION})

# A static Qt links a program with the system's own platform alone. The Linux program carries the
# offscreen one as well, which a run without a display (and the tests) ask for, and the compose
# input context, with which an installed Qt takes dead keys and the Compose key on X11.
if(NOT WIN32)
  qt_import_plugins(vomb INCLUDE Qt6::QOffscreenIntegrationPlugin
                    Qt6::QComposePlatformInputContextPlugin)
endif()
