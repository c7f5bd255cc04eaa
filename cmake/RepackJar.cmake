# cmake -DJAR_TOOL=<jar> -DJAR=<file> -DDATE=<ISO-8601> -DWORK=<dir> -P RepackJar.cmake
#
# Rewrites JAR so that its bytes depend only on its contents: every entry
# dated DATE, the entries in sorted order, the manifest first. (The jar tool
# otherwise stamps the build time and takes the file system's order.)
cmake_minimum_required(VERSION 3.25)
foreach(var JAR_TOOL JAR DATE WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${JAR}" DESTINATION "${WORK}")
file(GLOB_RECURSE entries RELATIVE "${WORK}" "${WORK}/*")
list(REMOVE_ITEM entries META-INF/MANIFEST.MF)
list(SORT entries)
set(arguments "")
foreach(entry IN LISTS entries)
    list(APPEND arguments -C "${WORK}" "${entry}")  # -C holds for the next file only
endforeach()
file(REMOVE "${JAR}")
execute_process(
    COMMAND "${JAR_TOOL}" -J-Duser.timezone=UTC --create --file "${JAR}" --manifest "${WORK}/META-INF/MANIFEST.MF" --date "${DATE}"
        ${arguments}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${JAR_TOOL} --create failed for ${JAR}")
endif()
file(REMOVE_RECURSE "${WORK}")
