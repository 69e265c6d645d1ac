# The dependencies of the browser build, built for wasm by scripts/web into TWINRUN_WEB_PREFIX.
# They take the names the desktop build gets from find_package and pkg-config, so the layers
# link the same way.
set(TWINRUN_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the wasm dependencies")
set(TWINRUN_IMGUI_SOURCE "" CACHE PATH "Dear ImGui's unpacked source package")
if(NOT TWINRUN_WEB_PREFIX OR NOT TWINRUN_IMGUI_SOURCE)
  message(FATAL_ERROR "the browser build is made by scripts/web build")
endif()
set(web_include ${TWINRUN_WEB_PREFIX}/include)
set(web_lib ${TWINRUN_WEB_PREFIX}/lib)

# web_dep(NAME INCLUDES... [LIBS libs...] [DEFS defs...])
function(web_dep name)
  cmake_parse_arguments(D "" "" "INCLUDES;LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${D_INCLUDES})
  target_link_libraries(${name} INTERFACE ${D_LIBS})
  target_compile_definitions(${name} INTERFACE ${D_DEFS})
endfunction()

# web/include: stand-ins where the browser toolchain differs (GL header, <coroutine>).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)

web_dep(Threads::Threads)
web_dep(glm::glm INCLUDES ${web_include})
web_dep(nlohmann_json::nlohmann_json INCLUDES ${web_include})
web_dep(fmt::fmt INCLUDES ${web_include} DEFS FMT_HEADER_ONLY)
web_dep(spdlog::spdlog INCLUDES ${web_include} LIBS fmt::fmt DEFS SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
        SPDLOG_NO_THREAD_ID)
web_dep(CLI11::CLI11 INCLUDES ${web_include})
web_dep(PkgConfig::STB INCLUDES ${web_include}/stb)
web_dep(SQLite::SQLite3 INCLUDES ${web_include} LIBS ${web_lib}/libsqlite3.a)
web_dep(PkgConfig::SDL2 INCLUDES ${web_include}/SDL2 ${web_include} LIBS ${web_lib}/libSDL2.a)
web_dep(PkgConfig::SDL2_MIXER INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2_mixer.a PkgConfig::SDL2)
# WebGL 2 is OpenGL ES 3.0; web/include/epoxy/gl.h stands in for the desktop loader.
web_dep(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/web/include)
web_dep(PkgConfig::BULLET INCLUDES ${web_include}/bullet
        LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
web_dep(PkgConfig::MUPARSER INCLUDES ${web_include} LIBS ${web_lib}/libmuparser.a)

# Dear ImGui from its source package, with its OpenGL 3 back end on WebGL 2.
add_library(web_imgui STATIC
  ${TWINRUN_IMGUI_SOURCE}/imgui.cpp ${TWINRUN_IMGUI_SOURCE}/imgui_draw.cpp
  ${TWINRUN_IMGUI_SOURCE}/imgui_tables.cpp ${TWINRUN_IMGUI_SOURCE}/imgui_widgets.cpp
  ${TWINRUN_IMGUI_SOURCE}/imgui_demo.cpp ${TWINRUN_IMGUI_SOURCE}/backends/imgui_impl_opengl3.cpp)
target_include_directories(web_imgui PUBLIC ${TWINRUN_IMGUI_SOURCE} ${TWINRUN_IMGUI_SOURCE}/backends)
target_compile_options(web_imgui PRIVATE -w)
web_dep(PkgConfig::IMGUI LIBS web_imgui)

# stb's image, image-writing and font code, compiled once from Debian's headers (as Debian's libstb has it).
file(WRITE ${CMAKE_BINARY_DIR}/web_stb.c
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(web_stb STATIC ${CMAKE_BINARY_DIR}/web_stb.c)
target_include_directories(web_stb PRIVATE ${web_include}/stb)
target_compile_options(web_stb PRIVATE -w)
target_link_libraries(PkgConfig::STB INTERFACE web_stb)
