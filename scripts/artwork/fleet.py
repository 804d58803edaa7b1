"""The shipped fleet: every vehicle of the default handling file, in file order.

Each section becomes a block of the handling file with its own section line; each
vehicle names its handling class (which sets the range of its values), the kind of side
view drawn for its picture, and which picture file it ships with.
"""

# The editor's category filter lists exactly these identifiers; the default file must
# hold every one of them, once.
CATEGORIES = [
    ("sports", ["INFERNUS", "BANSHEE", "CHEETAH", "BULLET", "TURISMO", "ZR350", "COMET",
                "SUPERGT", "SULTAN", "ELEGY", "JESTER", "FLASH", "URANUS", "HOTRING",
                "BLISTAC", "CLUB", "ALPHA", "PHOENIX"]),
    ("offroad", ["PATRIOT", "MONSTER", "BFINJECT", "DUNE", "RANCHER", "QUAD", "HUNTLEY",
                 "SANDKING", "MESA", "YOSEMITE", "SADLER", "BF400"]),
    ("lowrider", ["SAVANNA", "BLADE", "SLAMVAN", "VOODOO", "REMINGTN", "BROADWAY",
                  "TORNADO", "TAMPA", "MANANA", "CLOVER", "VIRGO", "GREENWOO"]),
    ("bikes", ["PCJ600", "NRG500", "FCR900", "FAGGIO", "FREEWAY", "BMX", "HPV1000",
               "WAYFARER", "SANCHEZ", "QUAD", "BF400", "CHOPPERB", "MTB", "BIKE", "MOPED",
               "DIRTBIKE"]),
    ("boats", ["SQUALO", "SPEEDER", "REEFER", "TROPIC", "MARQUIS", "LAUNCH", "COASTGRD",
               "DINGHY", "PREDATOR"]),
    ("air", ["HYDRA", "SHAMAL", "SEASPAR", "LEVIAHN", "HUNTER", "DODO", "CARGOBOB",
             "MAVERICK", "POLMAV", "RUSTLER", "BEAGLE", "CROPDUST", "STUNT", "NEVADA",
             "SKIMMER", "SPARROW", "VORTEX", "ANDROM", "AT400"]),
]

# Vehicles that ship with a .png picture only, and vehicles that ship without any.
PNG_ONLY = {"ZR350", "CLOVER", "FAGGIO", "DINGHY", "SPARROW", "VELTAXI"}
NO_PICTURE = {"HAULMAX", "MTB", "ANDROM", "TOWMATE"}


def V(ident, cls, kind, **opts):
    return {"id": ident, "cls": cls, "kind": kind, "opts": opts}


# (section title, lead character of the section line, note lines, vehicles)
SECTIONS = [
    ("SPORTS CARS", "%", ["light, stiff and fast: low centre of mass, rear or all-wheel drive",
                    "grip tuned for tarmac; collisionMult kept low for the expensive ones"], [
        V("INFERNUS", "supercar", "supercar", livery="#e8e8ea"),
        V("BANSHEE", "supercar", "roadster"),
        V("CHEETAH", "supercar", "supercar", livery="#c8141c"),
        V("BULLET", "supercar", "supercar", stripes=True),
        V("TURISMO", "supercar", "supercar", spoiler=True),
        V("ZR350", "sports", "coupe", spoiler=True),
        V("COMET", "sports", "roadster"),
        V("SUPERGT", "sports", "coupe", stripes=True),
        V("SULTAN", "sportsedan", "sedan", spoiler=True),
        V("ELEGY", "sports", "coupe", spoiler=True),
        V("JESTER", "sports", "coupe", spoiler=True),
        V("FLASH", "compact", "hatch"),
        V("URANUS", "sports", "coupe"),
        V("HOTRING", "race", "coupe", number="27", spoiler=True),
        V("BLISTAC", "compact", "coupe"),
        V("CLUB", "compact", "hatch"),
        V("ALPHA", "sports", "coupe"),
        V("PHOENIX", "muscle", "muscle", stripes=True),
    ]),
    ("OFF-ROAD", "%", ["long travel, soft springs and four-wheel drive for the dirt",
                 "the centre of mass sits higher: watch the roll on fast corners"], [
        V("PATRIOT", "suv", "suv", boxy=True),
        V("MONSTER", "monster", "monster"),
        V("BFINJECT", "buggy", "buggy"),
        V("DUNE", "heavyoffroad", "truck", cargo="tarp"),
        V("RANCHER", "suv", "suv"),
        V("QUAD", "quad", "quad"),
        V("HUNTLEY", "suv", "suv"),
        V("SANDKING", "pickup4", "pickup", lifted=True),
        V("MESA", "suv", "jeep"),
        V("YOSEMITE", "pickup", "pickup"),
        V("SADLER", "pickup", "pickup"),
    ]),
    ("LOWRIDERS AND CLASSICS", "!", ["heavy, soft and slow to steer; big engines, long bodies",
                               "hydraulics need a large suspUpper and a low suspLower"], [
        V("SAVANNA", "lowrider", "lowrider", roof="long"),
        V("BLADE", "lowrider", "lowrider", roof="open"),
        V("SLAMVAN", "lowrider", "van", lowered=True),
        V("VOODOO", "lowrider", "lowrider"),
        V("REMINGTN", "lowrider", "lowrider", roof="short"),
        V("BROADWAY", "lowrider", "lowrider", roof="open"),
        V("TORNADO", "lowrider", "lowrider", roof="long"),
        V("TAMPA", "classic", "muscle"),
        V("MANANA", "classic", "sedan", old=True),
        V("CLOVER", "classic", "muscle"),
        V("VIRGO", "classic", "sedan", old=True),
        V("GREENWOO", "classic", "sedan", old=True),
    ]),
    ("BIKES", "!", ["two wheels: light, high traction, a seat offset below zero",
                "percentSubmerged above 100 lets a rider wade out of the water",
                "bicycles run on pedal power: engine type E, a single gear"], [
        V("PCJ600", "sportbike", "sportbike"),
        V("NRG500", "sportbike", "sportbike", number="46"),
        V("FCR900", "sportbike", "sportbike"),
        V("HPV1000", "sportbike", "sportbike", livery="#f4f4f4"),
        V("BF400", "sportbike", "sportbike"),
        V("FREEWAY", "cruiser", "cruiser"),
        V("WAYFARER", "cruiser", "cruiser"),
        V("SANCHEZ", "dirtbike", "dirtbike"),
        V("DIRTBIKE", "dirtbike", "dirtbike"),
        V("FAGGIO", "scooter", "scooter"),
        V("MOPED", "scooter", "scooter"),
        V("BMX", "bicycle", "bicycle", small=True),
        V("CHOPPERB", "bicycle", "bicycle", chopper=True),
        V("MTB", "bicycle", "bicycle"),
        V("BIKE", "bicycle", "bicycle", city=True),
    ]),
    ("BOATS", "$", ["boats float high: a large percentSubmerged keeps them on the surface",
                "on water tractionMult is the thrust and brakeDecel the drag of the hull",
                "the suspension values shape the ride over the waves"], [
        V("SQUALO", "speedboat", "speedboat"),
        V("SPEEDER", "speedboat", "speedboat", stripes=True),
        V("REEFER", "workboat", "workboat"),
        V("TROPIC", "cruiser_boat", "cruiser_boat"),
        V("MARQUIS", "sailboat", "sailboat"),
        V("LAUNCH", "patrolboat", "patrolboat", livery="#5d6b4a"),
        V("COASTGRD", "patrolboat", "patrolboat", livery="#f2f2f2"),
        V("DINGHY", "dinghy", "dinghy"),
        V("PREDATOR", "patrolboat", "patrolboat", livery="#2f4f8f"),
    ]),
    ("AIRCRAFT", "^", ["planes and helicopters: the road values still steer them on the ground",
                   "maxVelocity is the speed on the runway, not in the air",
                   "the hovercraft is listed here with the flying machines"], [
        V("HYDRA", "jet", "fighter"),
        V("SHAMAL", "bizjet", "bizjet"),
        V("SEASPAR", "heli", "heli", floats=True),
        V("LEVIAHN", "heavyheli", "heli_big"),
        V("HUNTER", "attackheli", "heli_attack"),
        V("DODO", "lightplane", "lightplane", highwing=True),
        V("CARGOBOB", "heavyheli", "heli_tandem"),
        V("MAVERICK", "heli", "heli"),
        V("POLMAV", "heli", "heli", livery="#1d2a4d", police=True),
        V("RUSTLER", "lightplane", "lightplane", warbird=True),
        V("BEAGLE", "lightplane", "lightplane", twin=True),
        V("CROPDUST", "lightplane", "biplane"),
        V("STUNT", "lightplane", "lightplane", stunt=True),
        V("NEVADA", "propliner", "airliner", props=True),
        V("SKIMMER", "lightplane", "seaplane"),
        V("SPARROW", "heli", "heli", bubble=True),
        V("VORTEX", "hover", "hovercraft", livery="#e0a020"),
        V("ANDROM", "airliner", "airliner", cargo=True),
        V("AT400", "airliner", "airliner"),
    ]),
    ("CITY TRAFFIC", "%", ["everyday cars, vans and working vehicles of the city streets",
                    "diesel for the heavy ones; the electric hatch has a single gear"], [
        V("VELTAXI", "sedan", "sedan", taxi=True, livery="#f2c21b"),
        V("KESTREL", "sedan", "sedan"),
        V("TARVEL", "sedan", "sedan"),
        V("NORDSTAR", "sedan", "estate"),
        V("ORBITA", "compact", "hatch"),
        V("CORSAIRE", "sports", "coupe"),
        V("VOLTARA", "electric", "hatch"),
        V("RAMBLA", "pickup", "pickup"),
        V("DELIVAN", "van", "van"),
        V("MEDIVAN", "van", "van", ambulance=True, livery="#f6f6f6"),
        V("CITYBUS", "bus", "bus"),
        V("HAULMAX", "truck", "truck", cargo="box"),
        V("TOWMATE", "truck", "towtruck"),
    ]),
]


def all_vehicles():
    for _title, _lead, _notes, vehicles in SECTIONS:
        yield from vehicles


def category_ids():
    ids = []
    for _key, members in CATEGORIES:
        for m in members:
            if m not in ids:
                ids.append(m)
    return ids
