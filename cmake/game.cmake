# The game in five libraries, each built on the ones before it (docs/architecture.md draws the
# graph). Each library's include path holds only its own folders; the folders of the libraries
# below it come with linking them. So a file that includes a header of a library above its own
# (or beside it) fails to compile at that include, and a call that has to go upwards goes
# through an interface the lower library owns (its hook tables, its abstract classes).

# Platform libraries join this list as the subsystems that use them land.
set(HF_GAME_PLATFORM_DEPS hf_core)
foreach(dep hf_prefs hf_audio hf_audio_source hf_world hf_ui hf_anim hf_input hf_nav hf_physics hf_locale hf_net hf_android hf_mainqueue
            hf_render hf_mesh hf_art hf_art_models hf_scene_render hf_kit_fps hf_kit_car hf_kit_minimap hf_kit_joystick hf_kit_localisation hf_kit_ads)
  if(TARGET ${dep})
    list(APPEND HF_GAME_PLATFORM_DEPS ${dep})
  endif()
endforeach()

# hf_game_library(NAME FOLDERS folders... DEPS libs... REGISTERS header function): one static
# library of every .cpp in the given folders of src/.
function(hf_game_library name)
  cmake_parse_arguments(A "" "" "FOLDERS;DEPS;REGISTERS" ${ARGN})
  set(srcs)
  foreach(folder ${A_FOLDERS})
    file(GLOB folder_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  hf_include_root(${name} root ${A_FOLDERS})
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(TARGET ${name} PROPERTY HF_REGISTERS ${A_REGISTERS})
endfunction()

hf_game_library(hf_game_core FOLDERS core levels DEPS ${HF_GAME_PLATFORM_DEPS}
  REGISTERS core/register_types.h register_game_core_types)
hf_game_library(hf_game_play FOLDERS play localisation ads scenery DEPS hf_game_core
  REGISTERS play/register_types.h register_play_types)
hf_game_library(hf_game_enemies FOLDERS enemies DEPS hf_game_play
  REGISTERS enemies/register_types.h register_enemies_types)
hf_game_library(hf_game_player FOLDERS player DEPS hf_game_enemies
  REGISTERS player/register_types.h register_player_types)
hf_game_library(hf_game_menus FOLDERS menus store DEPS hf_game_play
  REGISTERS menus/register_types.h register_menus_types)

# The whole game, for the app and the tests: the two tops and everything below them.
add_library(hf_game INTERFACE)
target_link_libraries(hf_game INTERFACE hf_game_menus hf_game_player)
set_property(TARGET hf_game PROPERTY HF_STARTUP art/model_source.h hf::art::install_model_source)
set_property(TARGET hf_game PROPERTY HF_REGISTERS
  menus/register_types.h register_menus_types player/register_types.h register_player_types)
