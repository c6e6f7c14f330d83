#pragma once

#include <optional>
#include <string>

// The small interfaces through which the game's rules reach the outside world. The platform layer
// implements them for real; tests use fakes.

// Wall-clock time in seconds with fractions, and a sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual void sleep(double seconds) = 0;
};

// Uniform random draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer from lo to hi, both included.
    virtual int uniform_int(int lo, int hi) = 0;
    // The generator's whole state as text, which set_state() takes back so that the draws go on as
    // they would have; none for a source that cannot tell it.
    virtual std::optional<std::string> state() const { return std::nullopt; }
    // False, and nothing changed, for text that is no state of this source.
    virtual bool set_state(const std::string& /*text*/) { return false; }
};

// Plays one sound file at a time: a new one cuts off the last.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& filename) = 0;
};

// Opens an address in the user's default web browser; false when that visibly failed.
class Browser {
public:
    virtual ~Browser() = default;
    virtual bool open(const std::string& url) = 0;
};

// One HTTP GET; the body as text, or nothing on any failure (network, TLS, time-out).
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::optional<std::string> get(const std::string& url) = 0;
};

enum class LogLevel { debug, info, warning, error };

// A named logger: "game" or "game.scene".
class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(LogLevel level, const std::string& message) = 0;
    void debug(const std::string& m) { log(LogLevel::debug, m); }
    void info(const std::string& m) { log(LogLevel::info, m); }
    void warning(const std::string& m) { log(LogLevel::warning, m); }
    void error(const std::string& m) { log(LogLevel::error, m); }
};
