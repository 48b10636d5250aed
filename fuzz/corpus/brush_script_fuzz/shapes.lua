function param1() return "Density", 0, 100, 50 end
function param2() return "Jitter", 0, 10, 2 end
function default_size() return 12, 0.5 end
function use_base() return false end
function main(x, y, p)
  bs_setmode(1)
  local dx, dy = bs_dir()
  local nx, ny = bs_normal()
  local w = bs_width() * 0.5
  bs_polygon(x + nx * w, y + ny * w) bs_polygon(x + dx * w, y + dy * w)
  bs_polygon(x - nx * w, y - ny * w)
  local r, g, b = bs_fore()
  bs_fill(r, g, b, 255)
  bs_rect(x - 1, y - 1, 2, 2, r, g, b, bs_param1())
  bs_ellipse(x, y + 3, 6, 6, 0, r, g, b, 255)
  local a = bs_pixel_get_alpha(x, y)
  bs_pixel_set(x, y, r, g, b, a)
  return 1
end
function last(x, y, p) local r, g, b = bs_fore() bs_rect(x, y, 4, 4, r, g, b, 255) end
