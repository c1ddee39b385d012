# The monitor's readers of PLC texts and its alarm history: plain C++ without Qt, so that the
# fuzz targets (built without the console) link them too.
include_guard(GLOBAL)
set(vesk_monitor_text_sources
    ${CMAKE_CURRENT_LIST_DIR}/PlcText.cpp ${CMAKE_CURRENT_LIST_DIR}/PlcText.h
    ${CMAKE_CURRENT_LIST_DIR}/AlarmEntry.cpp ${CMAKE_CURRENT_LIST_DIR}/AlarmEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/AlarmMessageParser.cpp ${CMAKE_CURRENT_LIST_DIR}/AlarmMessageParser.h
    ${CMAKE_CURRENT_LIST_DIR}/AlarmHistory.cpp ${CMAKE_CURRENT_LIST_DIR}/AlarmHistory.h
    ${CMAKE_CURRENT_LIST_DIR}/ReportParser.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportParser.h)
add_library(vesk_monitor_text STATIC ${vesk_monitor_text_sources})
target_include_directories(vesk_monitor_text PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vesk_monitor_text PUBLIC ruskel)
