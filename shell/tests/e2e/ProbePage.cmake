# The real page with the end-to-end probe: a copy of the built page (ui/dist) whose index.html also
# loads e2e-probe.js. Run as a script:
#   cmake -DPAGE_DIR=<built page> -DPROBE=<e2e-probe.js> -DOUTPUT=<directory> -P ProbePage.cmake
if(NOT EXISTS "${PAGE_DIR}/index.html")
    message(FATAL_ERROR "${PAGE_DIR} holds no built page: build it first (cd ui && npm run build)")
endif()
file(REMOVE_RECURSE "${OUTPUT}.new")
file(COPY "${PAGE_DIR}/" DESTINATION "${OUTPUT}.new")
file(COPY "${PROBE}" DESTINATION "${OUTPUT}.new")
file(READ "${OUTPUT}.new/index.html" page)
string(FIND "${page}" "</head>" head)
if(head EQUAL -1)
    message(FATAL_ERROR "${PAGE_DIR}/index.html has no </head>")
endif()
string(REPLACE "</head>" "  <script type=\"module\" src=\"./e2e-probe.js\"></script>\n  </head>" page "${page}")
file(WRITE "${OUTPUT}.new/index.html" "${page}")
file(REMOVE_RECURSE "${OUTPUT}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
