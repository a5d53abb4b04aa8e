# Precompiled headers, one per family of targets: the Qt and standard headers nearly every file of a
# family includes are parsed once per build instead of once per file. A family's header is compiled in
# a small host target with the family's flags, and every target of the family reuses it (libraries are
# position independent, test programs are not, so they cannot share one). Project headers stay out:
# a change to one of ours must not rebuild the tree.
option(QUELVO_PCH "Precompile the Qt and standard headers once per target family" ON)

set(QUELVO_PCH_CORE
  <algorithm> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
  <QPointer> <QSet> <QString> <QStringList> <QTime> <QTimer> <QVariant> <QRegularExpression>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(QUELVO_PCH_UI
  <QAbstractTableModel> <QApplication> <QDialog> <QFrame> <QGridLayout> <QHBoxLayout> <QHeaderView>
  <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QTableView> <QVBoxLayout> <QWidget>)
# QtTest's own headers stay out: they test per-target macros (the test's build and source folders, the
# Qt modules it links), so a header holding them could not be shared by test programs of different folders.
set(QUELVO_PCH_TEST <QTemporaryDir>)

# The family of a target: "ui" for screens, "core" for logic, "test" for test programs.
function(quelvo_pch_host family)
  set(host quelvo_pch_${family})
  if(TARGET ${host})
    return()
  endif()
  set(src ${PROJECT_BINARY_DIR}/pch/${family}.cpp)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
  file(CONFIGURE OUTPUT ${src} CONTENT "// precompiled headers of the ${family} family\n")
  add_library(${host} STATIC ${src})
  quelvo_apply_conventions(${host})
  # A precompiled header is refused where a macro it was made with is missing, so the host defines only
  # what every target of its family defines (QtCore's, and for test programs Widgets').
  # The other modules' headers are found through their folders alone.
  set(headers ${QUELVO_PCH_CORE})
  set(folders Qt6::Sql)
  target_link_libraries(${host} PUBLIC Qt6::Core)
  if(family STREQUAL "ui")
    list(APPEND headers ${QUELVO_PCH_UI})
    list(APPEND folders Qt6::Gui Qt6::Widgets)
  elseif(family STREQUAL "test")
    list(APPEND headers ${QUELVO_PCH_UI} ${QUELVO_PCH_TEST})
    target_link_libraries(${host} PUBLIC Qt6::Widgets)
  endif()
  foreach(f ${folders})
    target_include_directories(${host} SYSTEM PRIVATE $<TARGET_PROPERTY:${f},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(${host} PRIVATE ${headers})
  if(NOT family STREQUAL "test")
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

function(quelvo_use_pch target family)
  if(NOT QUELVO_PCH)
    return()
  endif()
  quelvo_pch_host(${family})
  target_precompile_headers(${target} REUSE_FROM quelvo_pch_${family})
endfunction()
