# Copies SRC to DST unless DST exists: a user's edited file is never overwritten by a build.
if(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
