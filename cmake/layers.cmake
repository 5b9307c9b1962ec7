# Include trees: each library sees only the headers of the layers it may use.
#
# Includes are written from the top of the tree ("toolkit/formats/wpcx.h"),
# but no target is given the top of the tree.  Instead every layer's headers
# are linked, under those same paths, into a tree of the layer's own under
# build/include/, and a target gets its own tree plus the trees of the
# targets it links (PUBLIC).  An include of a layer that is not linked names
# a file that is not there, and the build stops.

# Links the headers matched by the globs (relative to the top of the tree)
# into build/include/NAME and sets OUT to that folder.
function(zep_include_tree name out)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  set(globs ${ARGN})
  list(TRANSFORM globs PREPEND ${CMAKE_SOURCE_DIR}/)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${globs})
  foreach(h ${headers})
    get_filename_component(dir ${root}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${h} ${root}/${h} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Gives target (with scope PUBLIC, PRIVATE or INTERFACE) a tree of the
# headers the globs match.
function(zep_headers target scope)
  zep_include_tree(${target} root ${ARGN})
  target_include_directories(${target} ${scope} ${root})
endfunction()
