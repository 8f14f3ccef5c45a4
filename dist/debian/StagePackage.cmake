# Run by CPack on the staged tree before it is packed: what Debian wants of every package and
# `cmake --install` does not do. Manual pages and the changelog are compressed (gzip -9n: no
# name or time stamp in the file, so the same tree packs the same), a link to a page then names
# the compressed page, and the package's own documents folder gets the changelog and the
# machine-readable copyright file.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(docs ${usr}/share/doc/${CPACK_PACKAGE_NAME})

function(compress path)
    execute_process(COMMAND gzip -9nf ${path} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${path}: ${status}")
    endif()
endfunction()

file(GLOB manual_pages ${usr}/share/man/man*/*)
foreach(page IN LISTS manual_pages)
    if(IS_SYMLINK ${page})
        file(READ_SYMLINK ${page} target)
        file(REMOVE ${page})
        file(CREATE_LINK ${target}.gz ${page}.gz SYMBOLIC)
    else()
        compress(${page})
    endif()
endforeach()

file(MAKE_DIRECTORY ${docs})
file(COPY ${CPACK_TELLORIN_DEBIAN_DIR}/copyright ${CPACK_TELLORIN_DEBIAN_DIR}/changelog DESTINATION ${docs}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
compress(${docs}/changelog)
