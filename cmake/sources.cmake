# Source lists of the subsystems.  Shared lists are compiled into every program
# that uses the subsystem; *_GP2X lists belong to the handheld program only.

set(RUNTIME_TEXT_SOURCES
  runtime/string/basic_string.cpp
  runtime/string/number_text.cpp
  runtime/string/text_concat.cpp
  runtime/string/mixed_compare.cpp
  runtime/string/string_functions.cpp)

set(RUNTIME_SHARED_SOURCES
  ${RUNTIME_TEXT_SOURCES}
  runtime/array/byte_array.cpp
  runtime/array/num_array.cpp
  runtime/string/text_split.cpp
  runtime/call_by_name.cpp
  runtime/data_block.cpp
  runtime/directory_list.cpp
  runtime/engine_clock.cpp
  runtime/engine_singletons.cpp
  runtime/error_state.cpp
  runtime/frame_times.cpp
  runtime/library_registry.cpp
  runtime/maths.cpp
  runtime/platform_answers.cpp)

# The command layers of the run-time core over the platform roles (input, line
# editor, sound and music, platform queries, the common part of program end,
# recording the current line): shared by the programs whose platform fills
# those roles; the pocket device has its own bodies.
set(RUNTIME_COMMAND_SOURCES
  runtime/current_line.cpp
  runtime/engine_shutdown.cpp
  runtime/engine_startup.cpp
  runtime/input_commands.cpp
  runtime/line_editor.cpp
  runtime/platform_info.cpp
  runtime/sound_commands.cpp)

# Run-time units over the C library and POSIX: the working folder's text,
# shared by the Linux programs that open files by name (the handheld and the
# desktop).
set(RUNTIME_POSIX_SOURCES
  runtime/string/working_dir_text.cpp)

set(RUNTIME_GP2X_SOURCES
  ${RUNTIME_POSIX_SOURCES}
  runtime/engine_log_stdout.cpp)

set(FILES_SOURCES
  files/archive_codec.cpp
  files/archive_directory.cpp
  files/file_access.cpp
  files/file_channels.cpp
  files/file_commands.cpp
  files/file_replacement.cpp
  files/file_statics.cpp
  files/ini_file.cpp
  files/line_file.cpp
  files/media_archive.cpp
  files/private_temp_folder.cpp
  files/wildcard.cpp)

# Names without regard to letter case: the file-opening role and the file
# commands of the handheld and the desktop.
set(FILES_NOCASE_SOURCES
  files/file_names.cpp
  files/folder_listing.cpp)

# The image-loading role of the programs that decode pictures themselves.
set(IMAGE_LOADING_SOURCES
  gfx2d/image_loading.cpp)

# The 2D command wrappers and the picture readers and writers, which every
# program has; the desktop has its own graphics context on OpenGL.
set(GFX2D_PORTABLE_SOURCES
  gfx2d/bmp_file.cpp
  gfx2d/builtin_font.cpp
  gfx2d/commands2d.cpp
  gfx2d/keyed_image_file.cpp
  gfx2d/picture_commands.cpp
  gfx2d/png_read.cpp
  gfx2d/png_write.cpp
  gfx2d/rgba_image.cpp)

# The software graphics context of the handheld and the pocket device.
set(GFX2D_SOFTWARE_SOURCES
  gfx2d/bitmap_font.cpp
  gfx2d/frame_present.cpp
  gfx2d/graphics_context.cpp
  gfx2d/image_saving.cpp
  gfx2d/offscreen_targets.cpp
  gfx2d/polygons.cpp
  gfx2d/primitives2d.cpp
  gfx2d/sprites.cpp
  gfx2d/surface565.cpp
  gfx2d/surface565_collision.cpp
  gfx2d/surface565_transform.cpp
  gfx2d/text.cpp)

set(GFX2D_SOURCES ${GFX2D_PORTABLE_SOURCES} ${GFX2D_SOFTWARE_SOURCES})

# The 3D objects every program has; their drawing through the software
# renderer (the renderer's batches and the members that draw) is the software
# programs' (OBJECTS3D_SOFTWARE_SOURCES).
set(OBJECTS3D_PORTABLE_SOURCES
  objects3d/collision_commands.cpp
  objects3d/collision_geometry.cpp
  objects3d/collision_queries.cpp
  objects3d/commands3d.cpp
  objects3d/ddd_file.cpp
  objects3d/ddda_file.cpp
  objects3d/matrix4f.cpp
  objects3d/matrix_levels.cpp
  objects3d/mesh_finalise.cpp
  objects3d/mesh_object.cpp
  objects3d/mesh_object_x.cpp
  objects3d/object_builder.cpp
  objects3d/object_loading.cpp
  objects3d/packed_normal_table.cpp
  objects3d/revovavi3d.cpp)

set(OBJECTS3D_SOFTWARE_SOURCES
  objects3d/mesh_batches.cpp
  objects3d/revovavi3d_software.cpp)

set(OBJECTS3D_SOURCES ${OBJECTS3D_PORTABLE_SOURCES} ${OBJECTS3D_SOFTWARE_SOURCES})

set(PATHFIND_SOURCES
  pathfind/astar_planner.cpp
  pathfind/node_factory.cpp
  pathfind/node_hash_table.cpp
  pathfind/plan_grid_path.cpp)

set(NET_SOURCES
  net/http_get.cpp
  net/net_commands.cpp
  net/net_message.cpp
  net/net_session.cpp
  net/network_thread.cpp)

set(SOFTRENDER_SOURCES
  softrender/fixed_math.cpp
  softrender/fixed_tables.cpp
  softrender/matrix_stack.cpp
  softrender/rasterizer.cpp
  softrender/render_context.cpp
  softrender/vertex_processor.cpp
  softrender/batches.cpp
  softrender/line_routine.cpp
  softrender/primitive_clipper.cpp
  softrender/shader_routines.cpp
  softrender/triangle_routine.cpp
  softrender/vertex_stage.cpp)

# The screen role's shared part (the pixel writers and the software bodies).
set(PLATFORM_SHARED_SOURCES
  platform/screen_device.cpp)

set(PLATFORM_GP2X_SOURCES
  platform/gp2x/gp2x_blitter.cpp
  platform/gp2x/gp2x_display.cpp
  platform/gp2x/gp2x_frame_flip.cpp
  platform/gp2x/gp2x_input.cpp
  platform/gp2x/gp2x_platform_info.cpp
  platform/gp2x/gp2x_program_end.cpp
  platform/gp2x/gp2x_startup.cpp
  platform/gp2x/sound_output.cpp
  platform/gp2x/upper_memory.cpp)

# The pocket device's platform layer: every role of that program.
set(PLATFORM_WINCE_SOURCES
  platform/wince/file_requester.cpp
  platform/wince/hardware_keys.cpp
  platform/wince/onscreen_keyboard.cpp
  platform/wince/shell_libraries.cpp
  platform/wince/stylus.cpp
  platform/wince/wince_display.cpp
  platform/wince/wince_file.cpp
  platform/wince/wince_file_access.cpp
  platform/wince/wince_frame_flip.cpp
  platform/wince/wince_image_loading.cpp
  platform/wince/wince_input_commands.cpp
  platform/wince/wince_libraries.cpp
  platform/wince/wince_platform_info.cpp
  platform/wince/wince_routines.cpp
  platform/wince/wince_startup.cpp
  platform/wince/wince_statics.cpp
  platform/wince/wince_window.cpp
  platform/wince/mixer/channel.cpp
  platform/wince/mixer/mod_channel.cpp
  platform/wince/mixer/module_data.cpp
  platform/wince/mixer/module_tables.cpp
  platform/wince/mixer/wince_mixer.cpp
  platform/wince/mixer/wince_sound_slot.cpp)

# What the host layers of every program share: frame settings and PNG saving,
# the frame-keyed input script.  They use no build constants and are compiled
# once, into host_common.
set(HOST_COMMON_SOURCES
  host/common/frame_png.cpp
  host/common/frame_settings.cpp
  host/common/frame_script.cpp
  host/common/setting_values.cpp)

# The sleeping role and the library lookups over POSIX, for the programs on
# plain Linux host layers (the handheld and the desktop; the pocket device
# sleeps and finds library functions through its own system interface).
set(HOST_SLEEP_SOURCES
  host/common/host_sleep.cpp
  host/common/posix_libraries.cpp)

# What the host layers of the two Windows-like programs share: the windows and
# per-thread message queues, byte-wise UTF-16 names and the log writer.  They
# depend on no program's build constants, so they are compiled once for both.
set(HOST_COMMON_WINDOWS_SOURCES
  host/common/log_writer.cpp
  host/common/message_queue.cpp
  host/common/wide_names.cpp)

set(HOST_GP2X_SOURCES
  host/gp2x/blitter_engine.cpp
  host/gp2x/gp2x_chip.cpp
  host/gp2x/gp2x_devices.cpp
  host/gp2x/gp2x_machine.cpp
  host/gp2x/gp2x_presentation.cpp
  host/gp2x/gp2x_process.cpp
  host/gp2x/input_script.cpp)

set(HOST_NETLIB_SOURCES
  host/netlib/nl_address.cpp
  host/netlib/nl_core.cpp
  host/netlib/nl_group.cpp
  host/netlib/nl_socket.cpp)

# The pocket device's system interface on Linux.
set(HOST_WINCE_SOURCES
  host/wince/wince_device.cpp
  host/wince/wince_dialogs.cpp
  host/wince/wince_files.cpp
  host/wince/wince_gdi.cpp
  host/wince/wince_input.cpp
  host/wince/wince_modules.cpp
  host/wince/wince_panel.cpp
  host/wince/wince_process.cpp
  host/wince/wince_system.cpp
  host/wince/wince_threads.cpp
  host/wince/wince_wave_out.cpp
  host/wince/wince_windows.cpp)

# The desktop platform layer: start-up, the flip, program end, the error log,
# the debugger hook, input, sound, music and movies, the file requester and
# program launching, the platform queries; and the OpenGL renderer: the
# graphics context with its 2D drawing, and the 3D back end
# (platform/win32/gl/render3d.h).
set(PLATFORM_WIN32_SOURCES
  platform/win32/debugger_hook.cpp
  platform/win32/error_log.cpp
  platform/win32/program_launch.cpp
  platform/win32/win32_frame_flip.cpp
  platform/win32/win32_input.cpp
  platform/win32/win32_music.cpp
  platform/win32/win32_platform_info.cpp
  platform/win32/win32_program_end.cpp
  platform/win32/win32_sound.cpp
  platform/win32/win32_startup.cpp
  platform/win32/gl/camera3d.cpp
  platform/win32/gl/frame_present.cpp
  platform/win32/gl/frustum_projection.cpp
  platform/win32/gl/gl_extensions.cpp
  platform/win32/gl/gl_window.cpp
  platform/win32/gl/graphics_context.cpp
  platform/win32/gl/image_saving.cpp
  platform/win32/gl/lights_fog.cpp
  platform/win32/gl/mesh_drawing_data.cpp
  platform/win32/gl/object_rendering.cpp
  platform/win32/gl/offscreen_targets.cpp
  platform/win32/gl/picture_slots.cpp
  platform/win32/gl/primitives.cpp
  platform/win32/gl/primitives3d.cpp
  platform/win32/gl/shader_slots.cpp
  platform/win32/gl/shadow_volumes.cpp
  platform/win32/gl/sprite_collision.cpp
  platform/win32/gl/sprite_drawing.cpp
  platform/win32/gl/sprites_in_space.cpp
  platform/win32/gl/text_drawing.cpp
  platform/win32/gl/texture_upload.cpp)

# The desktop's host layer over SDL2, SDL2_mixer, EGL and POSIX.
set(HOST_WIN32_SOURCES
  host/win32/audio_sink.cpp
  host/win32/desktop_window.cpp
  host/win32/dialogs.cpp
  host/win32/host_process.cpp
  host/win32/input_devices.cpp
  host/win32/input_script.cpp
  host/win32/library_loader.cpp
  host/win32/media_window.cpp)

# The game's generated entry and each program's main around it.
set(GAME_ENTRY_GP2X_SOURCES
  game/program_entry.cpp
  game/gp2x_main.cpp)
set(GAME_ENTRY_WINCE_SOURCES
  game/program_entry.cpp
  game/wince_main.cpp)
set(GAME_ENTRY_WIN32_SOURCES
  game/program_entry.cpp
  game/win32_main.cpp)

# The translated game without its entry point (tests and benchmarks link it).
set(GAME_PROGRAM_SOURCES
  game/main_program.cpp
  game/plok_call_table.cpp
  game/plok_data.cpp
  game/plok_globals.cpp)
