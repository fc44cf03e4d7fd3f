/*
 * Reads emitter settings from a plist and simulates the particles they describe, one step a frame.
 * init() copies the settings of a file, cached in the engine context, into the emitter and
 * schedules update(). Each update() first emits what is due through emitOne(), then moves,
 * recolours and drops particles, and at last may take the node out of its parent. The random draws
 * come from a seed made from the file name, so the same name, calls and frame times give the same
 * particles.
 */
#include "engine/core/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/core_state.h"
#include "engine/core/director.h"
#include "engine/core/file_utils.h"
#include "engine/services/log.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// The flat <key>name</key><real|integer|string>value</...> pairs of a particle plist.
std::map<std::string, std::string> readPlistValues(const std::string& xml) {
    std::map<std::string, std::string> values;
    size_t pos = 0;
    for (;;) {
        size_t k = xml.find("<key>", pos);
        if (k == std::string::npos) break;
        size_t ke = xml.find("</key>", k);
        if (ke == std::string::npos) break;
        std::string key = xml.substr(k + 5, ke - k - 5);
        size_t v = xml.find('<', ke + 6);
        if (v == std::string::npos) break;
        size_t ve = xml.find('>', v);
        if (ve == std::string::npos) break;
        std::string tag = xml.substr(v + 1, ve - v - 1);
        pos = ve + 1;
        if (tag == "true/" || tag == "false/") {
            values[key] = tag == "true/" ? "1" : "0";
            continue;
        }
        // A container such as a dict or array has no value of its own; the scan goes on inside it
        // and picks up the keys there.
        if (tag != "real" && tag != "integer" && tag != "string") continue;
        size_t close = xml.find("</" + tag + ">", ve);
        if (close == std::string::npos) break;
        values[key] = xml.substr(ve + 1, close - ve - 1);
        pos = close;
    }
    return values;
}

// FNV-1a over the bytes of the name, wrapping at 32 bits. A hash of 0 becomes 1.
unsigned nameSeed(const std::string& name) {
    unsigned h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

uint8_t unitToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Four a particle a frame. The value lies between a and b, never below zero, so
// adding a half in double and truncating rounds it exactly as std::lround does,
// without a library call.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    const float value = static_cast<float>(a) + (static_cast<float>(b) - a) * t;
    return static_cast<uint8_t>(static_cast<long>(static_cast<double>(value) + 0.5));
}

// A key that is absent keeps the default from EmitterSettings; text that is not a number reads as
// 0.
EmitterSettings parseEmitterFile(const std::string& xml) {
    auto v = readPlistValues(xml);
    auto num = [&](const char* key, float fallback) {
        auto it = v.find(key);
        return it == v.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
    };
    EmitterSettings e;
    e.duration_ = num("duration", e.duration_);
    // Negative counts become 0 first, since converting a negative float to unsigned is undefined.
    e.maxParticles_ = static_cast<unsigned>(std::max(0.0f, num("maxParticles", static_cast<float>(e.maxParticles_))));
    // The floor keeps the division for emissionRate_ below from dividing by zero.
    e.life_ = std::max(0.01f, num("particleLifespan", e.life_));
    e.lifeVar_ = num("particleLifespanVariance", e.lifeVar_);
    e.speed_ = num("speed", e.speed_);
    e.speedVar_ = num("speedVariance", e.speedVar_);
    e.angle_ = num("angle", e.angle_);
    e.angleVar_ = num("angleVariance", e.angleVar_);
    e.gravity_ = Vec2(num("gravityx", e.gravity_.x), num("gravityy", e.gravity_.y));
    e.posVar_ = Vec2(num("sourcePositionVariancex", e.posVar_.x), num("sourcePositionVariancey", e.posVar_.y));
    e.startSize_ = num("startParticleSize", e.startSize_);
    e.startSizeVar_ = num("startParticleSizeVariance", e.startSizeVar_);
    e.endSize_ = num("finishParticleSize", e.endSize_);
    e.endSizeVar_ = num("finishParticleSizeVariance", e.endSizeVar_);
    e.startColor_ = Color4B(unitToByte(num("startColorRed", e.startColor_.r / 255.0f)),
                            unitToByte(num("startColorGreen", e.startColor_.g / 255.0f)),
                            unitToByte(num("startColorBlue", e.startColor_.b / 255.0f)),
                            unitToByte(num("startColorAlpha", e.startColor_.a / 255.0f)));
    e.endColor_ = Color4B(unitToByte(num("finishColorRed", e.endColor_.r / 255.0f)),
                          unitToByte(num("finishColorGreen", e.endColor_.g / 255.0f)),
                          unitToByte(num("finishColorBlue", e.endColor_.b / 255.0f)),
                          unitToByte(num("finishColorAlpha", e.endColor_.a / 255.0f)));
    auto tex = v.find("textureFileName");
    if (tex != v.end()) e.texture_ = tex->second;
    // The rate that keeps about maxParticles_ alive: 200 particles living 4 s give 50 a second. It
    // replaces the default rate even when the file has neither key.
    e.emissionRate_ = static_cast<float>(e.maxParticles_) / e.life_;
    return e;
}

// The settings of an emitter file; null when there is no such file. Asset names
// are kept; a full path is read afresh.
const EmitterSettings* readEmitterFile(const std::string& plistFile) {
    EmitterFiles& read = Context::current().core().emitterFiles;
    auto& assets = read.assets;
    FileUtils* files = FileUtils::getInstance();
    std::string xml;
    if (plistFile[0] == '/') {
        if (!files->getContents(plistFile, &xml)) return nullptr;
        read.fromPath = parseEmitterFile(xml);
        return &read.fromPath;
    }
    if (files->assetGeneration() != read.generation) {
        read.generation = files->assetGeneration();
        assets.clear();
    }
    auto known = assets.find(plistFile);
    if (known == assets.end()) {
        // The empty entry goes in before the read, so a missing file is remembered too and not
        // looked for again in this generation.
        known = assets.emplace(plistFile, std::nullopt).first;
        if (files->getContents(plistFile, &xml)) known->second = parseEmitterFile(xml);
    }
    return known->second ? &*known->second : nullptr;
}
}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    p->init(plistFile);
    return p;
}

bool ParticleSystem::init(const std::string& plistFile) {
    fileName_ = plistFile;
    seed_ = nameSeed(plistFile);
    if (plistFile.empty()) {
        // Settings made in code.
    } else if (const EmitterSettings* settings = readEmitterFile(plistFile)) {
        // Assigns the settings base only; the seed, the particles and the node's own state stay as
        // they are.
        static_cast<EmitterSettings&>(*this) = *settings;
    } else {
        // Effects are made often (every hit and death): say it once per file.
        if (Context::current().core().emitterFiles.missing.insert(plistFile).second) log("ParticleSystem: %s not found; using a default burst", plistFile.c_str());
    }
    scheduleUpdate();
    return true;
}

// Starts the emission again but leaves seed_ where it stands, so a second burst differs from the
// first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCarry_ = 0.0f;
    particles_.clear();
}

float ParticleSystem::random01() {
    seed_ = seed_ * 1664525u + 1013904223u;
    // The top 24 bits over 2^24: a float holds each such value exactly, so the result is at least
    // 0 and below 1.
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

// Takes seven draws in a fixed order: life, angle, speed, y, x, start size, end size. Adding or
// moving one changes the look of every effect.
void ParticleSystem::emitOne() {
    Particle p;
    p.life = std::max(0.01f, life_ + lifeVar_ * randomMinus1To1());
    float angle = (angle_ + angleVar_ * randomMinus1To1()) * kPi / 180.0f;
    float speed = speed_ + speedVar_ * randomMinus1To1();
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    // One draw at a time: the order of a call's arguments is the compiler's.
    const float offsetY = posVar_.y * randomMinus1To1();
    const float offsetX = posVar_.x * randomMinus1To1();
    p.position = Vec2(offsetX, offsetY);
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    float end = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
    // Size changes linearly over the life: from 16 to 4 in 1 s is -12 a second. The floor on life
    // keeps this division finite.
    p.sizeDelta = (end - p.size) / p.life;
    p.color = startColor_;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        // The fraction of a particle is carried over to the next frame: at 20 a second, a dt of
        // 0.125 owes 2.5, so two are emitted and 0.5 stays.
        emitCarry_ += dt * emissionRate_;
        while (emitCarry_ >= 1.0f) {
            emitCarry_ -= 1.0f;
            // At the limit the particle owed is dropped, not saved, so no burst follows when room
            // appears.
            if (particles_.size() < maxParticles_) emitOne();
        }
        // Checked after emitting, so the frame that reaches the end still emits for its whole dt.
        // A negative duration does not end.
        if (duration_ >= 0.0f && elapsed_ >= duration_) active_ = false;
    }
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already acts on the first step; particles
        // emitted this frame take that step too.
        p.velocity += gravity_ * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        // Capped because a particle past its life is still coloured before it is erased below, and
        // lerpByte() needs t within 0..1.
        float t = std::min(1.0f, p.age / p.life);
        p.color = Color4B(lerpByte(startColor_.r, endColor_.r, t), lerpByte(startColor_.g, endColor_.g, t),
                          lerpByte(startColor_.b, endColor_.b, t), lerpByte(startColor_.a, endColor_.a, t));
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    // Kept last: the removal may release the node once this callback returns.
    if (!active_ && particles_.empty() && autoRemove_) removeFromParent();
}

RefPtr<ParticleSnow> ParticleSnow::create() { return make<ParticleSnow>(); }

bool ParticleSnow::init() {
    // Must come first: it seeds the draws and schedules update(). The empty name reads no file, so
    // the values below replace the plain defaults.
    ParticleSystem::init("");
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2.0f, win.height + 10.0f);
    duration_ = DURATION_INFINITY;
    // Half the width to either side of the centre covers the whole top edge.
    posVar_ = Vec2(win.width / 2.0f, 0.0f);
    angle_ = -90.0f;
    angleVar_ = 5.0f;
    speed_ = 90.0f;
    speedVar_ = 30.0f;
    gravity_ = Vec2(0.0f, -10.0f);
    life_ = 8.0f;
    lifeVar_ = 1.0f;
    startSize_ = 10.0f;
    startSizeVar_ = 5.0f;
    endSize_ = 10.0f;
    endSizeVar_ = 5.0f;
    startColor_ = Color4B(255, 255, 255, 255);
    endColor_ = Color4B(255, 255, 255, 160);
    // Room to spare: 20 a second living at most 9 s is about 180 flakes.
    maxParticles_ = 200;
    emissionRate_ = 20.0f;
    autoRemove_ = false;
    return true;
}

}  // namespace eng
