# The command line and the choice of port and typer, as libraries of their
# own so that tests can use them without the program.
add_library(drev_command_line STATIC ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
target_include_directories(drev_command_line PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(drev_command_line PUBLIC drev_port_choice drev_practice_keys drev_evdev_names)
target_compile_definitions(drev_command_line PRIVATE DREV_VERSION="${PROJECT_VERSION}")

add_library(drev_backend_choice STATIC ${CMAKE_CURRENT_LIST_DIR}/backend_choice.cpp)
target_link_libraries(drev_backend_choice PUBLIC drev_command_line drev_engine)
foreach(typer qt xtest uinput)
  if(TARGET drev_typer_${typer})
    string(TOUPPER ${typer} name)
    target_link_libraries(drev_backend_choice PRIVATE drev_typer_${typer})
    target_include_directories(drev_backend_choice PRIVATE $<TARGET_PROPERTY:drev_typer_${typer},SOURCE_DIR>)
    target_compile_definitions(drev_backend_choice PRIVATE DREV_HAVE_${name}_TYPER=1)
  endif()
endforeach()
