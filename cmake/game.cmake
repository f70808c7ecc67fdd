# The game itself is one library over its subsystem folders: the hub reaches every subsystem
# and several subsystems reach back through it, so splitting it would only make link cycles.
set(HF_GAME_FOLDERS core levels play enemies player menus store localisation ads scenery)
set(hf_game_sources)
foreach(folder ${HF_GAME_FOLDERS})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND hf_game_sources ${srcs})
endforeach()
add_library(hf_game STATIC ${hf_game_sources})
target_include_directories(hf_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(hf_game PRIVATE ${HF_WARNINGS})
# Platform libraries join this list as the subsystems that use them land.
set(HF_GAME_PLATFORM_DEPS hf_core)
foreach(dep hf_prefs hf_audio hf_audio_source hf_world hf_ui hf_anim hf_input hf_nav hf_physics hf_locale hf_net hf_android hf_mainqueue
            hf_render hf_art hf_scene_render hf_kit_fps hf_kit_car hf_kit_minimap hf_kit_joystick hf_kit_localisation hf_kit_ads)
  if(TARGET ${dep})
    list(APPEND HF_GAME_PLATFORM_DEPS ${dep})
  endif()
endforeach()
target_link_libraries(hf_game PUBLIC ${HF_GAME_PLATFORM_DEPS})
# Each registers what it stands on first; menus and the player's controls are the two tops.
set_property(TARGET hf_game PROPERTY HF_REGISTERS
  menus/register_types.h register_menus_types player/register_types.h register_player_types)
