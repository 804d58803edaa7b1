#pragma once

#include "handling/handling_document.h"

#include <QString>

#include <initializer_list>
#include <utility>

// A record with the values the tool windows read; every other field is irrelevant to them.
inline VehicleRecord make_car(const QString &id,
                              std::initializer_list<std::pair<QString, QString>> values)
{
    VehicleRecord car;
    car.id = id;
    car.anchor = 13;
    for (const QString *key : {&field_keys::mass, &field_keys::tractionMult,
                               &field_keys::maxVelocity, &field_keys::engineAccel})
        car.set(*key, QStringLiteral("1"));
    for (const auto &[key, text] : values)
        car.set(key, text);
    return car;
}
