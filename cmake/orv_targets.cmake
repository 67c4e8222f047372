# Helpers for the module targets.

# An import library made from a .def file, as one is made against the real host.
function(orv_import_library name def)
  set(out ${CMAKE_BINARY_DIR}/lib/lib${name}.a)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_DLLTOOL} -d ${def} -l ${out}
    DEPENDS ${def}
    COMMENT "Import library ${name} from ${def}")
  add_custom_target(${name}_implib DEPENDS ${out})
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${out})
  add_dependencies(${name} ${name}_implib)
endfunction()

# Code built into a module: no exceptions can be thrown, and only exported names are visible.
# Static locals have no thread-safe guard: the runtime's guard functions bring the exception
# support and the posix threads runtime into the module, which leave handles and memory behind at
# every unload (framework/module_allocation.cpp). The host calls a module one call at a time, and
# olebridge's module state is first reached on the host's thread, before its server thread runs.
function(orv_module_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

# A plot driver module NAME: NAME_module.cpp (its entry block, the object library NAME_entries,
# which the fuzz targets link too) and the core library CORE, with its exports' NAME.def and its
# version resource NAME.rc on Windows.
function(orv_plot_driver_module name core)
  add_library(${name}_entries OBJECT ${name}_module.cpp)
  target_link_libraries(${name}_entries PRIVATE ${core} orv_plot_driver)
  orv_module_code(${name}_entries)
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${name}_entries ${core} orv_plot_driver orv_host_imports)
  if(WIN32)
    target_sources(${name} PRIVATE ${name}.def ${name}.rc)
  endif()
  orv_module(${name})
endfunction()

# A plug-in module: penplot.dll on Windows, penplot.so natively.
function(orv_module target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  orv_module_code(${target})
  if(WIN32)
    # -static-libgcc also keeps libgcc's unwinder out of the import table.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  else()
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
