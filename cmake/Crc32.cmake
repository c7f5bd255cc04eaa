# SPDX-License-Identifier: Apache-2.0
# wpapsk_crc32(<file> <variable> <scratch file>)
# Sets <variable> to the CRC-32 of <file> (ISO-HDLC, as zip and java.util.zip.CRC32
# compute it) as 8 lowercase hexadecimal digits. CMake has no CRC-32 of its own,
# but a gzip stream ends with the CRC-32 of what it holds (RFC 1952, least
# significant byte first): the file is compressed into <scratch file>, which is
# removed again, and the four bytes are read from its end.
function(wpapsk_crc32 file variable scratch)
    file(ARCHIVE_CREATE OUTPUT ${scratch} PATHS ${file} FORMAT raw COMPRESSION GZip)
    file(SIZE ${scratch} size)
    math(EXPR offset "${size} - 8")
    file(READ ${scratch} trailer OFFSET ${offset} LIMIT 4 HEX)
    file(REMOVE ${scratch})
    string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" crc "${trailer}")
    set(${variable} ${crc} PARENT_SCOPE)
endfunction()
