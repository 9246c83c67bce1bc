// Aim arrow. "power" runs from 0 (just past the dead zone) to 0.8 (full pull): the arrow grows
// brighter and more solid, and its faded tail shortens, as the pull gets stronger.
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float power;

void main() {
  vec4 c = texture2D(u_texture, v_texCoord) * v_color;
  float p = clamp(power / 0.8, 0.0, 1.0);
  float tail = smoothstep(0.0, 0.6 - 0.4 * p, v_texCoord.x);
  vec3 lit = c.rgb + c.a * (0.5 * p) * vec3(1.0, 0.95, 0.8);
  gl_FragColor = vec4(lit, c.a) * (0.5 + 0.5 * p) * tail;
}
