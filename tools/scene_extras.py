"""The checkpoint run's extras: the arrow over the car, the run's time, the best time and the
medal on the finish panel. The medal limits come from the length of the route."""
import math

from scenekit import has_type, image, label, layout, obj, part, ui

# Average speeds over the route, in m/s, that earn gold, silver and bronze.
MEDAL_SPEEDS = (24.0, 18.0, 13.0)


def route_length(spawn, route):
    points = [(spawn[0], spawn[2])] + [(g["position"][0], g["position"][2]) for g in route["children"]]
    return sum(math.hypot(bx - ax, bz - az) for (ax, az), (bx, bz) in zip(points, points[1:]))


def run_record(s, panels):
    """World entries for the scene S; adds the time and medal labels to the finish panel."""
    route = next((e for e in s.world if e.get("name") == "Route"), None)
    finish = next((p for p in panels if p["name"] == "FinishPanel"), None)
    if not has_type("RunRecord") or route is None or finish is None:
        return []
    length = route_length(s.spawn, route)
    gold, silver, bronze = (float(round(length / v)) for v in MEDAL_SPEEDS)
    p = "Canvas/FinishPanel"
    finish["children"] += [
        ui("RunTime", "center", (-220, -30), (420, 64), [label("", 44)]),
        ui("BestTime", "center", (220, -30), (420, 64), [label("", 44, "#9fb3d1")]),
        ui("Medal", "center", (0, 310), (360, 90), [image("#f2c433", blocks=False)],
           [obj("Text", comps=[layout("stretch", (0, 0), (0, 0)), label("", 48, "#1b2433")])], shown=False),
    ]
    # A glowing arrow over the car's roof, pointing along +Z and dipping its nose so that the chase
    # camera behind sees its face: a shaft and a flattened cone for its head.
    arrow = obj("Arrow", shown=False, kids=[obj("Tilt", rot=(22, 0, 0), kids=[
        part("Shaft", "box", "#ffd24a", (0, 0, -0.45), (0.4, 0.16, 1.3), mat="Beacon", shadows=False),
        part("Head", "cone", "#ffd24a", (0, 0, 0.55), (1.3, 0.9, 0.24), rot=(90, 0, 0), mat="Beacon", shadows=False),
    ])])
    comp = {"type": "RunRecord", "route": "Route", "arrow": "RunRecord/Arrow", "finishPanel": p,
            "runTimeText": p + "/RunTime", "bestTimeText": p + "/BestTime", "medal": p + "/Medal",
            "medalText": p + "/Medal/Text", "arrowHeight": 2.6, "goldS": gold, "silverS": silver, "bronzeS": bronze}
    return [obj("RunRecord", comps=[comp], kids=[arrow])]
