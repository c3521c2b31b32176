# QCoro6::Core (headers only here), QCoro6::Network (static) and qcoro_enable_coroutines().
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Network)

get_filename_component(_qcoro_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET QCoro6::Core)
    add_library(QCoro6::Core INTERFACE IMPORTED)
    set_target_properties(QCoro6::Core PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES
            "${_qcoro_prefix}/include/qcoro6;${_qcoro_prefix}/include/qcoro6/qcoro;${_qcoro_prefix}/include/qcoro6/QCoro"
        INTERFACE_COMPILE_DEFINITIONS "QCOROCORE_STATIC_DEFINE;QCORONETWORK_STATIC_DEFINE"
        INTERFACE_LINK_LIBRARIES "Qt6::Core")
endif()
if(NOT TARGET QCoro6::Network)
    add_library(QCoro6::Network STATIC IMPORTED)
    set_target_properties(QCoro6::Network PROPERTIES
        IMPORTED_LOCATION "${_qcoro_prefix}/lib/libQCoro6Network.a"
        INTERFACE_LINK_LIBRARIES "QCoro6::Core;Qt6::Network")
endif()
foreach(_qcoro_component IN LISTS QCoro6_FIND_COMPONENTS)
    if(_qcoro_component STREQUAL "Core" OR _qcoro_component STREQUAL "Network")
        set(QCoro6_${_qcoro_component}_FOUND TRUE)
    else()
        set(QCoro6_${_qcoro_component}_FOUND FALSE)
        if(QCoro6_FIND_REQUIRED_${_qcoro_component})
            set(QCoro6_FOUND FALSE)
            set(QCoro6_NOT_FOUND_MESSAGE "This QCoro has Core and Network only, not ${_qcoro_component}")
        endif()
    endif()
endforeach()

macro(qcoro_enable_coroutines)
    set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -fcoroutines")
endmacro()
