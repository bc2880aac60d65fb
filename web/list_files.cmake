# Writes SITE/files.json: the size in bytes of each file the page downloads before the game
# starts, which the page's loading bar adds up.
set(entries)
foreach(name roadmere.js roadmere.wasm roadmere.data)
  file(SIZE ${SITE}/${name} size)
  list(APPEND entries "\"${name}\": ${size}")
endforeach()
list(JOIN entries ", " body)
file(WRITE ${SITE}/files.json "{ ${body} }\n")
