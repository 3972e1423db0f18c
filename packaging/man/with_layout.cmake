# Writes drev-keyboard.1 at build time: the page's template with the layout
# section that drev-layout-text wrote from the charts.
#   cmake -DTEMPLATE=... -DLAYOUT=... -DOUTPUT=... -DDREV_RELEASE_DATE=...
#         -DPROJECT_VERSION=... -P with_layout.cmake
file(READ "${LAYOUT}" DREV_LAYOUT_SECTION)
string(REGEX REPLACE "\n$" "" DREV_LAYOUT_SECTION "${DREV_LAYOUT_SECTION}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
