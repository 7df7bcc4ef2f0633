#pragma once
// The module's entry points are the only symbols it exports.
#define VARNOLT_EXPORT __attribute__((visibility("default")))
