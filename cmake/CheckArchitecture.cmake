# The layering the build keeps (run with cmake -P, SOURCE_DIR set): the game reaches GL, EGL and Bullet
# only through the engine, core/ stands on the engine alone, and the engine knows nothing of the game.
# Bullet's headers are private to the engine's build anyway; GL's and EGL's sit on the compiler's own
# path, where only a look at the sources can keep them out.

set(subsystems app autoplay camera core input mining planet shop ui)
list(JOIN subsystems "|" subsystem_pattern)
set(faults "")

function(check_includes folder pattern why)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source ${sources})
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
        foreach(line ${lines})
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
            string(STRIP "${line}" line)
            list(APPEND faults "${name}: ${line} (${why})")
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

check_includes(src "GLES|EGL|KHR/|bt[A-Z]|Bullet|LinearMath" "only engine/ may use GL, EGL and Bullet")
foreach(subsystem ${subsystems})
    if(NOT subsystem STREQUAL "core")
        check_includes(src/core "${subsystem}/" "core/ depends on no other subsystem")
    endif()
endforeach()
check_includes(engine "(${subsystem_pattern})/" "engine/ knows nothing of the game")

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The layering of the code is broken:\n  ${text}")
endif()
