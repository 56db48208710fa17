# Builds the browser extension beside the binaries: the Chromium family's unpacked folder
# (its manifest carrying this build's public key, which fixes the extension's id) and signed
# package, and Firefox's folder and archive. The key pair is made once per build folder and
# stays there, owner-only; it is never installed.
#   cmake -DSOURCE=... -DOUT=... -DKEY_DIR=... -DTOOL=... -P make-extension.cmake
file(MAKE_DIRECTORY ${KEY_DIR})
file(CHMOD ${KEY_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${TOOL} key ${KEY_DIR}/extension-key.pem
  OUTPUT_VARIABLE PUBLIC_KEY RESULT_VARIABLE failed)
if(failed OR PUBLIC_KEY STREQUAL "")
  message(FATAL_ERROR "the extension's key could not be made")
endif()

file(REMOVE_RECURSE ${OUT}/chromium ${OUT}/firefox)
file(MAKE_DIRECTORY ${OUT}/chromium ${OUT}/firefox)
configure_file(${SOURCE}/manifest.chromium.json ${OUT}/chromium/manifest.json @ONLY)
configure_file(${SOURCE}/manifest.firefox.json ${OUT}/firefox/manifest.json COPYONLY)
foreach(kind chromium firefox)
  configure_file(${SOURCE}/background.js ${OUT}/${kind}/background.js COPYONLY)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/quenlow.xpi --format=zip manifest.json background.js
  WORKING_DIRECTORY ${OUT}/firefox RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the Firefox archive could not be made")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${KEY_DIR}/chromium.zip --format=zip manifest.json background.js
  WORKING_DIRECTORY ${OUT}/chromium RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${TOOL} crx ${KEY_DIR}/extension-key.pem ${KEY_DIR}/chromium.zip ${OUT}/quenlow.crx
    RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "the Chromium package could not be made")
endif()
