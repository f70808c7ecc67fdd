#pragma once
// Opening a link with the system: the browser or the store app. The desktop default runs
// xdg-open with the link as its only argument, never through a shell, so nothing in a link
// from the network can become a command. Android replaces the handler with one that goes
// through the Java bridge.

#include <functional>
#include <string>
#include <vector>

namespace hf {

/// Opens `url` somehow; true when the request was handed to the system.
using UrlHandler = std::function<bool(const std::string& url)>;

/// Replaces how open_url reaches the system; the Android build installs a bridge call here at
/// start-up. An empty handler restores the desktop default.
void set_url_handler(UrlHandler handler);

/// Asks the system to open `url`, passed on unchanged (an empty link included). Returns false
/// when nothing could be started. A link holding a NUL byte is refused everywhere (as a C
/// string it would be another, shorter link); one starting with '-' is refused on desktop,
/// since xdg-open would read it as an option. Game loop or any thread; does not wait.
bool open_url(const std::string& url);

/// Starts a program without waiting: argv[0] is looked up in PATH, argv is its whole
/// argument list. True when the program started.
using ProcessSpawner = std::function<bool(const std::vector<std::string>& argv)>;

/// Replaces how the desktop handler starts xdg-open (tests record argv instead). An empty
/// spawner restores spawn_detached.
void set_process_spawner(ProcessSpawner spawner);

/// The real spawner: posix_spawnp with stdin on /dev/null. Finished children are reaped on
/// later calls. False when argv is empty or the program could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

}  // namespace hf
