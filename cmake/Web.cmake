# The browser build (emscripten). scripts/web builds SDL2, SDL_mixer, Bullet and pugixml for WebAssembly
# from Debian's source packages into a prefix, because emscripten's own SDL2 port downloads at build
# time. This file offers them under the target names the native build gets from pkg-config, so the
# engine's and the game's target definitions stay the same for both builds.

set(COREBREAKER_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/prefix" CACHE PATH
    "Where scripts/web installed the WebAssembly builds of the libraries")
if(NOT EXISTS "${COREBREAKER_WEB_PREFIX}/stamp")
    message(FATAL_ERROR "No libraries in ${COREBREAKER_WEB_PREFIX}: build the browser version with scripts/web")
endif()

# Emscripten's toolchain searches only below its sysroot; the prefix joins it. The sysroot's own SDL2
# package stands for the SDL2 port that downloads, so only the prefix is searched.
list(APPEND CMAKE_FIND_ROOT_PATH "${COREBREAKER_WEB_PREFIX}")
set(prefix_search PATHS "${COREBREAKER_WEB_PREFIX}" NO_DEFAULT_PATH)
find_package(SDL2 CONFIG REQUIRED ${prefix_search})
find_package(SDL2_mixer CONFIG REQUIRED ${prefix_search})
find_package(pugixml CONFIG REQUIRED ${prefix_search})
find_library(COREBREAKER_BULLET_COLLISION BulletCollision PATHS "${COREBREAKER_WEB_PREFIX}/lib" NO_DEFAULT_PATH REQUIRED)
find_library(COREBREAKER_LINEAR_MATH LinearMath PATHS "${COREBREAKER_WEB_PREFIX}/lib" NO_DEFAULT_PATH REQUIRED)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)
add_library(PkgConfig::PUGIXML INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PUGIXML INTERFACE pugixml::pugixml)
set(BULLET_INCLUDE_DIRS "${COREBREAKER_WEB_PREFIX}/include/bullet")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
# Collision needs linear math, so it comes first.
target_link_libraries(PkgConfig::BULLET INTERFACE "${COREBREAKER_BULLET_COLLISION}" "${COREBREAKER_LINEAR_MATH}")

# WebGL 2 is OpenGL ES 3.0: emscripten's GL library stands in for GLES and EGL. The renderer draws from
# buffers only, so the emulation of client-side arrays and buffer mapping (FULL_ES3) is left out: it asked
# WebGL for the bound index buffer at every vertex array bound and checked every draw. The renderer uses no
# extension: enabling all that the browser offers, one call each, held a phone's page for a tenth of a
# second when the game made its context.
set(COREBREAKER_WEBGL_OPTIONS -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE ${COREBREAKER_WEBGL_OPTIONS})
add_library(PkgConfig::EGL INTERFACE IMPORTED)

# The header-only libraries come from the build machine's Debian packages. Their folders are linked
# into the build folder one by one: the host's /usr/include as a whole must never reach the compiler.
set(COREBREAKER_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir nlohmann glm)
    if(NOT EXISTS "/usr/include/${dir}")
        message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/web installs it")
    endif()
    if(NOT EXISTS "${COREBREAKER_HOST_HEADERS}/${dir}")
        file(MAKE_DIRECTORY "${COREBREAKER_HOST_HEADERS}")
        file(CREATE_LINK "/usr/include/${dir}" "${COREBREAKER_HOST_HEADERS}/${dir}" SYMBOLIC)
    endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${COREBREAKER_HOST_HEADERS}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${COREBREAKER_HOST_HEADERS}")

# Code that runs once or on a fault (the command line, saves and their repair, file checks, reading
# content) is built for size: it is a third of the program, and each 100 kB of the download is half a
# second on a phone's mobile data. What runs every frame stays at the release build's -O3.
set(COREBREAKER_WEB_SIZE_SOURCES
    engine/anim/AnimationClip.cpp
    engine/anim/ClipLibrary.cpp
    engine/audio/OggVorbisInfo.cpp
    engine/audio/WaveCheck.cpp
    engine/platform/ContentFolder.cpp
    engine/platform/DataDirectory.cpp
    engine/platform/InputScript.cpp
    engine/platform/LateContent.cpp
    engine/platform/Log.cpp
    engine/platform/SaveJournal.cpp
    engine/platform/SaveWriter.cpp
    engine/render/FontCheck.cpp
    engine/render/PictureCheck.cpp
    engine/scene/ComponentFault.cpp
    engine/scene/ComponentRegistry.cpp
    engine/scene/Content.cpp
    engine/scene/JsonFields.cpp
    engine/scene/TypeName.cpp
    engine/ui/UIMarkup.cpp
    src/app/CommandLine.cpp
    src/app/StateDump.cpp
    src/core/DataHandler.cpp
    src/core/SaveFileFormat.cpp
    src/core/SaveSetRepair.cpp
    src/core/Settings.cpp
    src/main.cpp
    src/planet/CellLayouts.cpp
    src/planet/LayoutCommand.cpp
    src/planet/LayoutTable.cpp
    src/planet/LevelLoader.cpp)
list(TRANSFORM COREBREAKER_WEB_SIZE_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")
set_source_files_properties(${COREBREAKER_WEB_SIZE_SOURCES} PROPERTIES COMPILE_OPTIONS -Os)

# Catching exceptions: WebAssembly's own exceptions. Emscripten's JavaScript-based ones made the game
# logic half again as slow and the module bigger.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# libc++ without its own uses of type information: each std::function's target() and target_type() and
# each shared_ptr's deleter lookup by type are left out (nothing calls them; 4.5 kB of the download).
# The language's dynamic_cast and typeid stay. std::any then tells its types apart without typeid, so
# it cannot name the type it holds.
add_compile_definitions(_LIBCPP_NO_RTTI)

# The game binary as corebreaker.js + .wasm + .data, started by our own page (web/main.js): it mounts
# the save folder and reads it back from IndexedDB before it calls main with the URL's arguments.
function(corebreaker_web_executable target)
    # SDL2's web code calls these without asking for them. Their names start with '$', which the
    # Makefile generator's link scripts cannot pass on, so they come from a file.
    set(library_funcs "${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.txt")
    file(WRITE "${library_funcs}" [=[$autoResumeAudioContext
$dynCall
]=])
    # The package is made from a mirror of content/ whose pictures brotli can pack better
    # (scripts/web_content.py); the pixels are the same.
    set(packed_content "${CMAKE_CURRENT_BINARY_DIR}/web-content")
    file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
    add_custom_command(OUTPUT "${packed_content}.stamp"
        COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/web_content.py" "${CMAKE_SOURCE_DIR}/content" "${packed_content}"
        COMMAND ${CMAKE_COMMAND} -E touch "${packed_content}.stamp"
        DEPENDS ${content} "${CMAKE_SOURCE_DIR}/scripts/web_content.py"
        COMMENT "Mirroring the content for the browser's package")
    add_custom_target(${target}_content DEPENDS "${packed_content}.stamp")
    add_dependencies(${target} ${target}_content)
    # What web/late-content.txt names is left out of the package: scripts/web puts it in a second one,
    # which the page fetches after the first frame.
    file(STRINGS "${CMAKE_SOURCE_DIR}/web/late-content.txt" late_lines)
    set(late_options)
    foreach(line ${late_lines})
        if(NOT line MATCHES "^#" AND NOT line STREQUAL "")
            list(APPEND late_options "--exclude-file=${packed_content}/${line}")
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/late-content.txt")
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE
        "--preload-file=${packed_content}@/content"
        ${late_options}
        -sENVIRONMENT=web
        -sUSE_SDL=0
        -sALLOW_MEMORY_GROWTH=1
        -sINITIAL_MEMORY=33554432
        -sMALLOC=emmalloc
        -sINVOKE_RUN=0
        # main returning (a content error) or the game ending reaches Module.onExit with its code.
        -sEXIT_RUNTIME=1
        "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
        "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall']"
        # Binaryen's optimisations run again until the module stops shrinking: 3 kB, at the same level.
        -sBINARYEN_EXTRA_PASSES=--converge
        -lidbfs.js)
    # Rebuild the package when content changes: the linker reads it, CMake does not know.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${packed_content}.stamp")
endfunction()
