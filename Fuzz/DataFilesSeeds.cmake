# Seeds the data-file fuzz target's corpus with every shipped component data
# file, as the target reads a component's file: "3" (a component), the
# kind's name on a line, then the file.
# cmake -DSOURCE=<project> -DCORPUS=<folder> -P DataFilesSeeds.cmake
file(MAKE_DIRECTORY ${CORPUS})
file(GLOB files ${SOURCE}/Components/*/*.kvd)
foreach(path ${files})
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    get_filename_component(name ${path} NAME_WE)
    # The folder is the kind's name and an "s".
    string(REGEX REPLACE "s$" "" kind ${folder})
    file(READ ${path} text)
    file(WRITE ${CORPUS}/${kind}-${name} "3${kind}\n${text}")
endforeach()
