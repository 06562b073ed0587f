local s = shape_oval{rx = 100, cx = 250, cy = 350}
set_contours('n', 'm01', s) print(#curvature_jumps('n', 'm01'), balance_handles('n', 'm01'))
print(slide_node('n', 'm01', 1, 1, 10))
set_contours('V', 'm02', shape_ring{rx = 200, cx = 300, cy = 350, flank = 40})
print(pcall(shape_stroke, {width = 20, path = {{x0 = 0, y0 = 0, x1 = 0, y1 = 100}, {cx = 50, cy = 100, rx = 50, a0 = 180, a1 = 0}}}))
print(tangent_ovals{cx1 = 0, cy1 = 0, rx1 = 50, cx2 = 200, cy2 = 0, rx2 = 80, s2 = -1})
print(pcall(import_svg, 'A', 'm01', '<svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"/></svg>', 'x'))
