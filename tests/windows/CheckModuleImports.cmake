# Checks a built Windows module's import and export tables (x86_64-w64-mingw32-objdump -p):
# it may import system DLLs only (no MinGW runtime DLL, no library DLL the host would lack), and
# it exports the three VST3 entry points and nothing else; and it is stripped (no symbol table, no
# debug sections).
#   cmake -DMODULE=<file> -DOBJDUMP=<objdump> -P CheckModuleImports.cmake
cmake_minimum_required(VERSION 3.22)
set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 dwmapi dxgi gdi32 imm32 kernel32 msvcrt ole32
    oleaut32 opengl32 rpcrt4 secur32 shell32 shlwapi user32 uxtheme version wininet winmm
    ws2_32 wsock32)
set(entry_points ExitDll GetPluginFactory InitDll)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${MODULE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
set(imported "")
set(foreign "")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^\n]+)" "\\1" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND imported "${dll}")
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" lower "${lower}")
    if(NOT lower IN_LIST system_dlls)
        list(APPEND foreign "${dll}")
    endif()
endforeach()

# The export name table: "[   0] Name" lines after "[Ordinal/Name Pointer] Table".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" names "${table}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" entries "${names}")
set(exported "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    list(APPEND exported "${name}")
endforeach()
list(SORT exported)

list(JOIN imported ", " imported_text)
message(STATUS "imports: ${imported_text}")
message(STATUS "exports: ${exported}")
if(NOT imported)
    message(FATAL_ERROR "no import table found in ${MODULE}")
endif()
if(foreign)
    message(FATAL_ERROR "the module imports DLLs that are not part of Windows: ${foreign}")
endif()
if(NOT exported STREQUAL entry_points)
    message(FATAL_ERROR "the module exports ${exported}, not exactly ${entry_points}")
endif()

# objdump -f names the file's flags: HAS_SYMS and HAS_DEBUG while a symbol table or debug
# sections are left in it.
execute_process(COMMAND "${OBJDUMP}" -f "${MODULE}" OUTPUT_VARIABLE header RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read the header of ${MODULE}")
endif()
string(REGEX MATCH "HAS_SYMS|HAS_DEBUG" unstripped "${header}")
if(unstripped)
    message(FATAL_ERROR "the module is not stripped (${unstripped})")
endif()
file(SIZE "${MODULE}" size)
message(STATUS "size: ${size} bytes")
