#pragma once
// The platform services game code reaches (the service-locator pattern). The frontend (app, or
// a test) fills in the ones it has; game code tests a service for null where it may be absent.

namespace hf {

class Prefs;
class AudioBackend;
class AudioClipLibrary;
class Input;
class PhysicsWorld;
class NavMesh;
class NavCrowd;
class Renderer;
class Http;
class JavaBridge;
class Clock;

struct Services {
  Prefs* prefs = nullptr;
  AudioBackend* audio = nullptr;
  AudioClipLibrary* clips = nullptr;
  Input* input = nullptr;
  PhysicsWorld* physics = nullptr;
  NavMesh* nav_mesh = nullptr;
  NavCrowd* nav_crowd = nullptr;
  Renderer* renderer = nullptr;
  Http* http = nullptr;
  JavaBridge* java = nullptr;
  Clock* clock = nullptr;
};

Services& services();

}  // namespace hf
