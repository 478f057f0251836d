cmake_minimum_required(VERSION 3.25)
# Lists every include of a folder above the including file's own (run with
# cmake -DSOURCE_DIR=<root> -P LayerCheck.cmake); fails when there is one.
# Each folder below Source/ names the folders it may include besides its own,
# from the bottom layer up (the README's layout section draws the same cut).
set(allowed_core "")
set(allowed_platform core)
set(allowed_input core platform)
set(allowed_network core platform)
# A collision message carries a network message's header, so physics sits
# above the network layer.
set(allowed_physics core platform input network)
set(allowed_rendering core platform input network physics)
set(allowed_sound core platform input network physics rendering)
# The world's components register with the world registry, the match's with
# the combat registry below flow/; GameLogic owns both and hands on to them.
set(allowed_world core platform input network physics rendering sound)
# Players act on the world, so combat sits above it.
set(allowed_combat core platform input network physics rendering sound world)
set(allowed_flow core platform input network physics rendering sound world combat)
set(allowed_game core platform input network physics rendering sound world combat flow)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/Source
     ${SOURCE_DIR}/Source/*.h ${SOURCE_DIR}/Source/*.cpp)
set(crossings 0)
foreach(file ${files})
    if(NOT file MATCHES "^([a-z]+)/")
        continue()
    endif()
    set(folder ${CMAKE_MATCH_1})
    if(NOT DEFINED allowed_${folder})
        message(SEND_ERROR "Source/${folder}/ has no place in the layers of LayerCheck.cmake")
        math(EXPR crossings "${crossings} + 1")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/Source/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line ${includes})
        string(REGEX REPLACE "^[^\"]*\"([a-z]+)/.*" "\\1" target "${line}")
        if(NOT target STREQUAL folder AND NOT target IN_LIST allowed_${folder})
            message(SEND_ERROR "Source/${file} includes ${target}/, a layer above ${folder}/")
            math(EXPR crossings "${crossings} + 1")
        endif()
    endforeach()
endforeach()
if(crossings GREATER 0)
    message(FATAL_ERROR "${crossings} include(s) cross the layers upwards")
endif()
message(STATUS "No folder includes one above it")
